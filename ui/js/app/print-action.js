// The print actions of the viewer (Ctrl+P, the 打印 menu, the page's context menu): the
// active document's pages prepared for print, turned as viewed, with progress and cancel.
import { userMessage } from '../error-text.js';
import { activeViewer } from './viewers.js';
import { hasHost, invoke } from './bridge.js';
import { toast } from './feedback.js';
import { baseName } from './doc-kind.js';
import { beginBusy, showBusyCancel } from './busy.js';
import { canPrintTwoUp, progressText } from '../print/plan.js';
import { engineSource } from '../print/sources.js';
import { isAbort } from '../engine/interface.js';

let running = null;

// The preparing and printing load on the first print, not with the viewer.
const loadPrinting = () => import('../print.js');

/** A viewer's document as a print source, with the view's turns as they are now. */
function viewerSource(viewer) {
  const rotations = Array.from({ length: viewer.pageCount }, (_, i) => viewer.pageRotation(i));
  return engineSource(viewer.engine, (i) => rotations[i]);
}

/** Whether the active document's pages may go two to an A4 sheet. */
export function canPrintActiveTwoUp() {
  const viewer = activeViewer();
  if (!viewer?.engine) return false;
  const source = viewerSource(viewer);
  return canPrintTwoUp(Array.from({ length: source.count }, (_, i) => source.sizeMm(i)));
}

// The host's own print failures already say so.
function failureText(err) {
  const message = userMessage(err);
  return message.startsWith('打印失败') ? message : `打印失败：${message}`;
}

/**
 * The progress on the busy pill ("正在准备打印 {i}/{n}" and 取消) while pages are prepared;
 * tabs stay as they are meanwhile, so the document being printed stays open.
 */
function showProgress(controller) {
  const busy = beginBusy('正在准备打印…');
  const removeCancel = showBusyCancel(controller, '取消打印');
  return {
    update: (done, total) => busy.update(progressText(done, total)),
    close: () => {
      removeCancel();
      busy.end();
    },
  };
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
  const viewer = activeViewer();
  if (!viewer?.engine) return;
  if (running) {
    toast('正在准备打印，请稍候', 'info', 2000);
    return;
  }
  if (twoUp && !canPrintActiveTwoUp()) {
    toast('页面大于半张 A4 纸，不能每张纸打印两页', 'err', 3600);
    return;
  }
  const controller = new AbortController();
  const progress = showProgress(controller);
  const options = {
    twoUp,
    title: baseName(viewer.name) || 'Lumvo',
    document: viewer.path || '',
    current: viewer.current,
    signal: controller.signal,
    onProgress: progress.update,
    onPrepared: progress.close,
  };
  const source = viewerSource(viewer);
  running = loadPrinting().then((printing) => (hasHost()
    ? printing.printWithHost(invoke, source, options)
    : printing.printInBrowser(source, options)));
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
