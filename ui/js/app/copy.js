// Copying text: the selection inside the page area, or the whole text of the current page
// (the engine's page text in reading order).
import { activeViewer } from './viewers.js';
import { $ } from './dom.js';
import { toast } from './feedback.js';
import { beginBusy } from './busy.js';
import { readingText } from '../find/reading-order.js';
import { cutTextNote } from '../find/cut-notes.js';
import { userMessage } from '../error-text.js';

/** Characters that are not white space (the ideographic space counts as white space). */
export function nonSpaceCount(text) {
  return String(text).replace(/\s/gu, '').length;
}

const errorText = userMessage;

/** Whether anything but white space is selected, anywhere in the window. */
export function hasSelectedText() {
  return /\S/u.test(window.getSelection?.()?.toString() ?? '');
}

/** The selected text when the selection started inside the pages and holds more than white space. */
export function selectedPageText() {
  const sel = window.getSelection?.();
  if (!sel || sel.rangeCount === 0 || sel.isCollapsed) return '';
  const text = sel.toString();
  if (!/\S/u.test(text)) return '';
  const pages = $('pages');
  return pages && sel.anchorNode && pages.contains(sel.anchorNode) ? text : '';
}

/** The current page's text layer, when the page has one. */
export function currentTextLayer() {
  const v = activeViewer();
  return v?.engine ? v.pageViews.get(v.current)?.element.querySelector('.textLayer') || null : null;
}

/** Selects the whole content of one node (the text layer of one page, and only that). */
export function selectNodeText(node) {
  const range = document.createRange();
  range.selectNodeContents(node);
  const sel = window.getSelection();
  sel.removeAllRanges();
  sel.addRange(range);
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

export async function copyCurrentText() {
  const v = activeViewer();
  const engine = v?.engine;
  if (!engine) return;
  if (!engine.capabilities?.pageText) {
    toast(`${engine.format} 暂不支持文字提取`, 'err');
    return;
  }
  const page = v.current;
  const busy = beginBusy('正在提取文字…');
  try {
    const pageText = await engine.pageText(page);
    const text = readingText(pageText);
    if (!/\S/u.test(text || '')) throw new Error('本页没有可提取的文字（可能是扫描件）');
    await navigator.clipboard.writeText(text);
    const cut = cutTextNote(pageText.cut, '复制');
    toast(`已复制第 ${page + 1} 页文字（${text.length} 字）${cut ? `，本页${cut}` : ''}`, 'ok', cut ? 5000 : undefined);
  } catch (err) {
    toast(`复制失败：${errorText(err)}`, 'err', 5000);
  } finally {
    busy.end();
  }
}
