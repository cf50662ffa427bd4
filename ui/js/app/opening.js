// Opening documents: from a path, a file object or bytes; kind detection; one open at a time.
import { state } from './state.js';
import { $, lastComponent } from './dom.js';
import { readLocalFile } from './bridge.js';
import { toast } from './feedback.js';
import { beginBusy } from './busy.js';
import { statusInfo, updateStatusLive } from './status.js';
import { pushRecent } from './recent.js';
import { openInNewTab } from './tabs.js';
import { loadEngines } from './engines.js';
import { docStatusPieces } from './doc-status.js';
import { detectKind, baseName } from './doc-kind.js';
import { buildPagePlaceholders, applySpreadUi, fitWidth, goPage } from './pageview.js';
import { buildThumbs } from './rail.js';
import { isOutlineOpen, buildOutline } from './outline.js';
import { syncSignaturePanel } from './signature-panel.js';

export { detectKind, baseName };

// Opens run one at a time in arrival order: the state mirrors one tab only.
let openChain = Promise.resolve();
function enqueueOpen(job) {
  const run = openChain.then(job).finally(() => endOpenBusy());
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
  toast(`打开失败：${err?.message ?? err}`, 'err', 6000);
}

export function openByPath(path) {
  return enqueueOpen(async () => {
    try {
      busyText('正在读取文件…');
      const bytes = await readLocalFile(path);
      await openInNewTab(bytes, lastComponent(path), path);
      pushRecent(path);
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
      await openInNewTab(bytes, file.name, path);
      if (path) pushRecent(path);
    } catch (err) {
      openFailed(err);
    }
  });
}

async function parseDocument(kind, bytes) {
  const { ofd, pdf } = await loadEngines();
  const own = bytes.slice();
  if (kind === 'pdf') return pdf.parsePdf(own);
  const doc = await ofd.parseOfd(own);
  doc.kind = 'ofd';
  ofd.activateDocument?.(doc);
  return doc;
}

function showDocumentChrome(doc) {
  const n = doc.pages.length;
  $('docName').textContent = state.fileName;
  $('docName').dataset.tip = state.filePath || state.fileName;
  $('empty').hidden = true;
  $('viewer').classList.add('on');
  $('pageTotal').textContent = `/ ${n}`;
  $('pageInput').max = String(n);
  $('pageInput').value = '1';
}

/** Opens bytes into the active (new, empty) tab; resolves with whether a document is shown. */
export async function openFromBytes(bytes, name, path) {
  const kind = detectKind(bytes, name);
  if (!kind) {
    endOpenBusy();
    toast('不支持的文件类型，请选择 OFD 或 PDF', 'err', 5000);
    return false;
  }
  const started = performance.now();
  busyText(kind === 'pdf' ? '正在解析 PDF…' : '正在解析 OFD…');
  let doc;
  try {
    doc = await parseDocument(kind, bytes);
  } catch (err) {
    openFailed(err);
    return false;
  }
  const parseMs = performance.now() - started;

  Object.assign(state, {
    doc,
    kind,
    fileName: name || (kind === 'pdf' ? '未命名.pdf' : '未命名.ofd'),
    filePath: path || '',
    rawBytes: kind === 'pdf' ? bytes : null,
    rendered: new Set(),
    rendering: new Set(),
    thumbRendered: new Set(),
    current: 0,
  });
  showDocumentChrome(doc);

  buildPagePlaceholders();
  buildThumbs();
  applySpreadUi();
  fitWidth();
  $('stage').scrollTop = 0;

  state.outlineFlat = [];
  state._outlineActive = null;
  if (isOutlineOpen()) buildOutline();
  syncSignaturePanel();

  const jump = state._jumpTo;
  if (typeof jump === 'number') {
    state._jumpTo = null;
    if (jump > 0 && jump < doc.pages.length) setTimeout(() => { if (state.doc === doc) goPage(jump); }, 30);
  }

  statusInfo(docStatusPieces(doc, kind, parseMs));
  updateStatusLive();
  endOpenBusy();
  return true;
}
