// The print actions of the viewer (Ctrl+P, the 打印 menu, the page's context menu): the
// active document's pages prepared for print, turned as viewed, with progress and cancel.
import { state } from './state.js';
import { hasHost, invoke } from './bridge.js';
import { toast } from './feedback.js';
import { baseName } from './doc-kind.js';
import { pageRotation, pageSize } from './pageview.js';
import { schedulePdf } from './pdf-queue.js';
import { ofdPageCanvas, pdfPageCanvas } from '../exporter.js';
import {
  canPrintTwoUp, drawingSource, printInBrowser, printWithHost, showPrintProgress,
} from '../print.js';
import { isAbort } from '../engine/interface.js';

const CSS_DPI = 96;
let running = null;

/** The active document as a print source, with the view's turns as they are now. */
function activeSource() {
  const { doc, kind } = state;
  const rotations = doc.pages.map((_, i) => pageRotation(i));
  const draw = kind === 'pdf'
    ? (i, dpi, rotation) => schedulePdf(() => pdfPageCanvas(doc, i, dpi, rotation))
    : (i, dpi, rotation) => ofdPageCanvas(doc, i, dpi / CSS_DPI, rotation);
  return drawingSource({ count: doc.pages.length, sizeOf: pageSize, rotationOf: (i) => rotations[i], draw });
}

/** Whether the active document's pages may go two to an A4 sheet. */
export function canPrintActiveTwoUp() {
  if (!state.doc) return false;
  const source = activeSource();
  return canPrintTwoUp(Array.from({ length: source.count }, (_, i) => source.sizeMm(i)));
}

// The host's own print failures already say so.
function failureText(err) {
  const message = String(err?.message || err);
  return message.startsWith('打印失败') ? message : `打印失败：${message}`;
}

function finished(result) {
  if (result === 'printed') toast(hasHost() ? '已发送打印' : '打印完成', 'ok', 2400);
  else toast('已取消打印', 'info', 2400);
}

/**
 * Prints the active document: `twoUp` puts two pages on one A4 sheet (refused when a page
 * does not fit half a sheet). One print at a time; resolves when it has ended.
 */
export async function printActiveDocument({ twoUp = false } = {}) {
  if (!state.doc) return;
  if (running) {
    toast('正在准备打印，请稍候', 'info', 2000);
    return;
  }
  if (twoUp && !canPrintActiveTwoUp()) {
    toast('页面大于半张 A4 纸，不能每张纸打印两页', 'err', 3600);
    return;
  }
  const controller = new AbortController();
  const progress = showPrintProgress(() => controller.abort());
  const options = {
    twoUp,
    title: baseName(state.fileName) || 'Lumvo',
    current: state.current,
    signal: controller.signal,
    onProgress: progress.update,
    onPrepared: progress.close,
  };
  running = hasHost() ? printWithHost(invoke, activeSource(), options) : printInBrowser(activeSource(), options);
  try {
    finished(await running);
  } catch (err) {
    if (isAbort(err)) finished('cancelled');
    else toast(failureText(err), 'err', 6000);
  } finally {
    progress.close();
    running = null;
  }
}
