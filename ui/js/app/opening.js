// Opening documents: from a path, a file object or bytes; kind detection; one open at a time.
import { state } from './state.js';
import { $, lastComponent } from './dom.js';
import { readLocalFile } from './bridge.js';
import { toast } from './feedback.js';
import { userMessage } from '../error-text.js';
import { beginBusy } from './busy.js';
import { statusMarkup } from './status.js';
import { bus } from './event-bus.js';
import { openDocument } from '../engine/open-document.js';
import { isAbort } from '../engine/interface.js';
import { askPassword } from './password-dialog.js';
import { placeFor, restorePlace } from './places.js';
import { withTextLayer } from './text-layer.js';
import { updateRailUi } from './rail.js';
import { pushRecent } from './recent.js';
import { openInNewTab } from './tabs.js';
import { opensBegin, opensEnd } from './viewers.js';
import { docStatusPieces } from './doc-status.js';
import { showTrustWarnings } from './trust-bar.js';
import { detectKind, baseName } from './doc-kind.js';
import { isOutlineOpen, buildOutline } from './outline.js';
import { mark } from '../trace.js';
import { warmUpFor } from '../engine/warm-up.js';

export { detectKind, baseName };

export const MSG_OPEN_CANCELLED = '已取消打开';

// Opens run one at a time in arrival order: the state mirrors one tab only.
let openChain = Promise.resolve();
function enqueueOpen(job) {
  opensBegin();
  const run = openChain.then(job).finally(() => {
    endOpenBusy();
    opensEnd();
  });
  openChain = run.catch(() => {});
  return run;
}

// The busy entry of the open in progress (opens run one at a time).
let openBusy = null;
function busyText(text) {
  if (openBusy) openBusy.update(text);
  else openBusy = beginBusy(text);
}
/** Ends the busy entry of the open in progress. */
export function endOpenBusy() {
  openBusy?.end();
  openBusy = null;
}

function openFailed(err) {
  endOpenBusy();
  toast(`打开失败：${userMessage(err)}`, 'err', 6000);
}

export function openByPath(path) {
  // the engine loads while the file is read; a wrong guess costs an idle load
  warmUpFor(path);
  return enqueueOpen(async () => {
    try {
      busyText('正在读取文件…');
      const bytes = await readLocalFile(path);
      if (await openInNewTab(bytes, lastComponent(path), path)) pushRecent(path);
    } catch (err) {
      openFailed(err);
    }
  });
}

/** Opens a File (a drop or the file field); with its local path it is matched and remembered as one opened by path. */
export function openFromFileObj(file, path = '') {
  return enqueueOpen(async () => {
    try {
      busyText('正在读取文件…');
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (await openInNewTab(bytes, file.name, path) && path) pushRecent(path);
    } catch (err) {
      openFailed(err);
    }
  });
}

/**
 * Opens bytes into the viewer of a new tab; `show()` makes that viewer the active one.
 * Resolves with whether a document is shown.
 */
export async function openFromBytes(viewer, bytes, name, path, show) {
  const kind = detectKind(bytes, name);
  if (!kind) {
    endOpenBusy();
    toast('不支持的文件类型，请选择 OFD 或 PDF', 'err', 5000);
    return false;
  }
  const started = performance.now();
  const parsing = () => busyText(`正在解析 ${kind.toUpperCase()}…`);
  parsing();
  let engine;
  const passwordFor = async (request) => {
    busyText('等待输入密码…');
    try {
      return await askPassword({ name, ...request });
    } finally {
      parsing();
    }
  };
  try {
    engine = withTextLayer(await openDocument(bytes, name, { askPassword: passwordFor }));
  } catch (err) {
    if (isAbort(err)) {
      endOpenBusy();
      toast(MSG_OPEN_CANCELLED);
    } else {
      openFailed(err);
    }
    return false;
  }
  const parseMs = performance.now() - started;
  mark('document-parsed', engine);
  const place = placeFor(path); // read before the layout below moves the viewer
  viewer.load(engine, { name: name || `未命名.${kind}`, path: path || '' });
  viewer.statusHtml = statusMarkup(docStatusPieces(engine, parseMs));
  showTrustWarnings(viewer);

  viewer.hold();
  show();
  updateRailUi();
  viewer.fitWidth();
  $('stage').scrollTop = 0;
  const jump = typeof state._jumpTo === 'number' ? state._jumpTo : null;
  state._jumpTo = null;
  restorePlace(viewer, place, { jump });
  if (jump !== null && jump > 0 && jump < viewer.pageCount) viewer.goPage(jump, { smooth: false });
  viewer.resume();

  if (isOutlineOpen()) buildOutline(viewer);
  bus.dispatch('documentloaded', { viewer });
  for (const note of engine.meta?.notes ?? []) toast(note, 'info', 6000);
  endOpenBusy();
  return true;
}
