// Rendering pages near the viewport: OFD as SVG, PDF as canvases (queued) with text layers.
import { state } from '../state.js';
import { $, el } from '../dom.js';
import { engines } from '../engines.js';
import { schedulePdf } from '../pdf-queue.js';
import { pageAt, pageRotation } from './geometry.js';
import { fitTextLayer } from './layout.js';
import { watchPageSize } from './page-sizes.js';

export const FREE_AFTER_PAGES = 24;
export const KEEP_DISTANCE = 8;

/** Renders the visible rows and one page (one row's worth in spread view) around them. */
export function ensureVisible() {
  if (!state.doc) return;
  const stage = $('stage');
  const n = state.doc.pages.length;
  const first = Math.max(0, pageAt(stage.scrollTop) - 1);
  const last = Math.min(n - 1, pageAt(stage.scrollTop + stage.clientHeight) + 1);
  for (let i = first; i <= last; i++) ensurePage(i);
}

/** Whether a PDF page's canvas no longer suits its placeholder (width beyond 2 %, or rotation). */
export function pdfStale(ph, rotation = pageRotation(Number(ph.dataset.index))) {
  const canvas = ph.querySelector('canvas.pdf-canvas');
  if (!canvas) return true;
  const width = Math.round(ph.getBoundingClientRect().width);
  const drawn = Number(canvas.dataset.cssWidth) || 0;
  if (!width || !drawn) return true;
  if (Math.abs(width - drawn) > 0.02 * width) return true;
  return Number(canvas.dataset.rotation || 0) !== rotation;
}

function pixelRatio(cap) {
  return Math.min(cap, window.devicePixelRatio || 1);
}

/** Produces the page's content node: an OFD SVG, or a PDF canvas through the queue. */
export async function renderPageNode(i, doc, ph) {
  const rotation = pageRotation(i);
  const { ofd, pdf } = engines();
  if (doc.kind === 'pdf') {
    const width = Math.max(80, Math.round(ph.getBoundingClientRect().width));
    return schedulePdf(() => pdf.renderPdfPage(doc, i, width, pixelRatio(2.5), rotation), { urgent: true });
  }
  return ofd.renderPage(doc, i, rotation);
}

function errorBox(i, err) {
  return el('div', { class: 'page-error' }, [
    el('div', { text: `第 ${i + 1} 页渲染失败` }),
    el('div', { class: 'page-error-msg', text: String(err?.message ?? err ?? '') }),
  ]);
}

export function ensurePage(i) {
  const doc = state.doc;
  if (!doc || i < 0 || i >= doc.pages.length || state.rendering.has(i)) return;
  const ph = state.pageEls[i];
  if (!ph) return;
  if (state.rendered.has(i) && !(doc.kind === 'pdf' && pdfStale(ph))) return;
  const rendering = state.rendering;
  const rotation = pageRotation(i);
  const sizeLearnt = watchPageSize(i);
  rendering.add(i);
  renderPageNode(i, doc, ph)
    .then((node) => {
      // A page turned meanwhile has a newer render of its own on the way.
      if (state.doc !== doc || !node || pageRotation(i) !== rotation) return;
      ph.replaceChildren(node);
      if (node.dataset?.note) ph.append(el('div', { class: 'page-note', text: node.dataset.note }));
      state.rendered.add(i);
      sizeLearnt();
      // Find highlights and the OFD text layer follow the drawn page (app/find-wiring.js).
      document.dispatchEvent(new CustomEvent('lumvo:pagerendered', { detail: { doc, index: i, element: ph } }));
      if (doc.kind === 'pdf') attachTextLayer(i, doc, node, ph);
    }, (err) => {
      if (state.doc !== doc || pageRotation(i) !== rotation) return;
      state.rendered.delete(i);
      ph.replaceChildren(errorBox(i, err));
      console.error('页面渲染失败', i, err);
    })
    .finally(() => {
      rendering.delete(i);
      // the page changed size while it was drawn (a resize, a zoom): draw it for its new size
      if (state.doc === doc && doc.kind === 'pdf' && state.rendered.has(i) && pdfStale(ph)) ensureVisible();
    });
}

export async function attachTextLayer(i, doc, canvas, ph) {
  try {
    const width = Number(canvas.dataset.cssWidth) || ph.getBoundingClientRect().width;
    const { layer, hasText } = await engines().pdf.renderPdfTextLayer(doc, i, width, pageRotation(i));
    if (!layer || !hasText || state.doc !== doc || !canvas.isConnected) return;
    layer.dataset.index = String(i);
    ph.querySelector('.textLayer')?.remove();
    ph.append(layer);
    fitTextLayer(layer, ph);
  } catch (err) {
    console.warn('文字层生成失败', i, err);
  }
}

/** In long documents, empties rendered pages far from the current one. */
export function freeFarPages() {
  if (!state.doc || state.doc.pages.length <= FREE_AFTER_PAGES) return;
  for (const i of [...state.rendered]) {
    if (Math.abs(i - state.current) > KEEP_DISTANCE) {
      state.pageEls[i]?.replaceChildren();
      state.rendered.delete(i);
    }
  }
}
