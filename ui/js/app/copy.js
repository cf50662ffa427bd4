// Copying text: the selection inside the page area, or the whole text of the current page.
import { state } from './state.js';
import { $ } from './dom.js';
import { toast, setBusy } from './feedback.js';
import { loadEngines } from './engines.js';
import { readingText } from '../find/reading-order.js';

/** Characters that are not white space (the ideographic space counts as white space). */
export function nonSpaceCount(text) {
  return String(text).replace(/\s/gu, '').length;
}

const errorText = (err) => (err && err.message) || String(err);

/** The selected text when the selection started inside the pages and holds more than white space. */
export function selectedPageText() {
  const sel = window.getSelection?.();
  if (!sel || sel.rangeCount === 0 || sel.isCollapsed) return '';
  const text = sel.toString();
  if (!/\S/u.test(text)) return '';
  const pages = $('pages');
  return pages && sel.anchorNode && pages.contains(sel.anchorNode) ? text : '';
}

export async function copySelection() {
  const text = selectedPageText();
  if (!text) {
    toast('先选中要复制的文字（PDF 可直接划选）', 'info', 2400);
    return false;
  }
  try {
    await navigator.clipboard.writeText(text);
    toast(`已复制选中内容（${nonSpaceCount(text)} 字）`, 'ok', 1800);
    return true;
  } catch (err) {
    toast(`复制失败：${errorText(err)}`, 'err', 4000);
    return false;
  }
}

/** The whole text of a page: PDF.js's items as they come, an OFD page's runs in reading order. */
async function pageTextForCopy(doc, page) {
  const { ofd, pdf } = await loadEngines();
  if (doc.kind === 'pdf') return pdf.getPdfText(doc, page);
  return readingText(await ofd.ofdPageText(doc, page));
}

export async function copyCurrentText() {
  if (!state.doc) return;
  const page = state.current;
  setBusy(true, '正在提取文字…');
  try {
    const text = await pageTextForCopy(state.doc, page);
    if (!/\S/u.test(text || '')) throw new Error('本页没有可提取的文字（可能是扫描件）');
    await navigator.clipboard.writeText(text);
    toast(`已复制第 ${page + 1} 页文字（${text.length} 字）`, 'ok');
  } catch (err) {
    toast(`复制失败：${errorText(err)}`, 'err', 5000);
  } finally {
    setBusy(false);
  }
}
