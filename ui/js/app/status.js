// The status bar (live area and info area) and the enabling of the toolbar's document buttons.
import { $ } from './dom.js';
import { activeViewer } from './viewers.js';
import { updateRailUi } from './rail.js';

const ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

export function escapeHtml(text) {
  return String(text ?? '').replace(/[&<>"]/g, (c) => ENTITIES[c]);
}

/** The info area's markup for pieces: texts, or {text, warn} for the one warning piece. */
export function statusMarkup(pieces) {
  return pieces
    .map((p) => (typeof p === 'object' && p ? p : { text: p }))
    .map((p) => `<span class="st-item${p.warn ? ' warn' : ''}">${escapeHtml(p.text)}</span>`)
    .join('<i class="st-div"></i>');
}

/** Fills the info area; returns its markup, for the viewer to keep. */
export function statusInfo(pieces) {
  const html = statusMarkup(pieces);
  $('stInfo').innerHTML = html;
  return html;
}

/** Puts back remembered info-area content; empty gives "就绪". */
export function statusInfoHtml(html) {
  if (html) $('stInfo').innerHTML = html;
  else $('stInfo').innerHTML = statusMarkup(['就绪']);
}

/** Reading progress of the stage, 0…1. */
export function readingProgress(stage) {
  const range = stage.scrollHeight - stage.clientHeight;
  if (range <= 4) return 1;
  return Math.min(1, Math.max(0, stage.scrollTop / range));
}

export function updateStatusLive() {
  const v = activeViewer();
  const doc = v?.engine;
  $('stLive').classList.toggle('hide', !doc);
  $('stZoom').textContent = `${Math.round((v?.zoom ?? 1) * 100)}%`;
  $('stMode').textContent = v?.spread ? '双页' : '单页';
  if (!doc) return;
  const n = v.pageCount;
  const p = Math.min(Math.max(v.current + 1, 1), Math.max(n, 1));
  $('stPage').textContent = `第 ${p} / ${n} 页`;
  const frac = readingProgress($('stage'));
  $('stProgress').style.width = `${(frac * 100).toFixed(1)}%`;
  $('stPercent').textContent = `${Math.round(frac * 100)}%`;
}

const DISABLED_WITHOUT_DOC = ['btnPrev', 'btnNext', 'btnZoomIn', 'btnZoomOut', 'zoomLabel', 'btnFitWidth', 'btnFitPage', 'btnCopy', 'btnExport', 'btnPrint', 'btnFind'];
const DIMMED_WITHOUT_DOC = ['btnSpread', 'btnOutline', 'btnSide', 'btnRotate'];

export function syncToolbarEnabled() {
  const off = !activeViewer()?.engine;
  for (const id of DISABLED_WITHOUT_DOC) {
    const b = $(id);
    b.disabled = off;
    b.classList.toggle('off', off);
  }
  for (const id of DIMMED_WITHOUT_DOC) $(id).classList.toggle('off', off);
  $('pageInput').disabled = off;
  updateRailUi();
}
