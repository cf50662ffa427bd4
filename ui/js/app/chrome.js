// The window's chrome follows the active viewer: the document name, the page field and
// count, the zoom label, the spread button, the status bar and the outline highlight.
import { $ } from './dom.js';
import { bus } from './event-bus.js';
import { activeViewer } from './viewers.js';
import { statusInfoHtml, updateStatusLive, syncToolbarEnabled } from './status.js';
import { buildOutline, syncOutlineUi, isOutlineOpen, outlineBuiltFor } from './outline.js';
import { syncSignaturePanel } from './signature-panel.js';

const EMPTY_DOC_NAME = '未打开文件';

/** The page field, the outline highlight and the status bar for the current page. */
export function syncPageUi() {
  syncToolbarEnabled();
  const v = activeViewer();
  if (!v?.engine) return;
  $('pageInput').value = String(v.current + 1);
  syncOutlineUi();
  updateStatusLive();
}

function setDocName(name, title) {
  const box = $('docName');
  box.textContent = name;
  if (title) box.dataset.tip = title;
  else delete box.dataset.tip;
}

export function applySpreadUi() {
  const spread = !!activeViewer()?.spread;
  $('btnSpread').classList.toggle('active', spread);
  $('stMode').textContent = spread ? '双页' : '单页';
}

function showZoom() {
  $('zoomLabel').textContent = `${Math.round((activeViewer()?.zoom ?? 1) * 100)}%`;
}

/** Everything the window shows of the active viewer (or of none). */
export function showViewerChrome() {
  const v = activeViewer();
  const hasDoc = !!v?.engine;
  setDocName(hasDoc ? v.name : EMPTY_DOC_NAME, hasDoc ? v.path || v.name : '');
  $('empty').hidden = hasDoc;
  $('viewer').classList.toggle('on', hasDoc);
  // without a document the field and its count stay empty (syncToolbarEnabled disables it)
  $('pageTotal').textContent = hasDoc ? `/ ${v.pageCount}` : '';
  $('pageInput').max = hasDoc ? String(v.pageCount) : '';
  $('pageInput').value = hasDoc ? String(v.current + 1) : '';
  showZoom();
  applySpreadUi();
  statusInfoHtml(hasDoc ? v.statusHtml : '');
  if (hasDoc && isOutlineOpen() && !outlineBuiltFor(v)) buildOutline(v);
  syncOutlineUi();
  syncSignaturePanel();
  updateStatusLive();
  syncToolbarEnabled();
}

const fromActive = (fn) => (detail) => {
  if (detail.viewer === activeViewer()) fn(detail);
};

export function bindChrome() {
  bus.on('viewerchanged', showViewerChrome);
  bus.on('documentloaded', fromActive(showViewerChrome));
  bus.on('pagechanging', fromActive(syncPageUi));
  bus.on('scalechanging', fromActive(() => {
    showZoom();
    updateStatusLive();
  }));
  bus.on('updateviewarea', fromActive(updateStatusLive));
  bus.on('spreadmodechanged', fromActive(() => {
    applySpreadUi();
    updateStatusLive();
  }));
  bus.on('rotationchanging', fromActive(updateStatusLive));
}
