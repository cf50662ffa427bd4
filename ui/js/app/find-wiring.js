// Find, the OFD text layer and their page hooks, connected to the viewer shell: one find
// session per open document, a view of the shell's pages for it, the find bar following
// the active tab, and the work done when a page has been drawn.
//
// The shell tells this module three things through DOM events on `document`:
//   'lumvo:pagerendered'  { doc, index, element }  a page's drawing went into its element
//   'lumvo:tabshown'      {}                       another tab (or none) became active
//   'lumvo:docreleased'   { doc }                  a document's tab was closed
import { state } from './state.js';
import { $ } from './dom.js';
import { engines } from './engines.js';
import { pageSize, pageRotation } from './pageview/geometry.js';
import { fitTextLayer } from './pageview/layout.js';
import { createFindSession } from '../find/session.js';
import { initFindBar } from './find-bar.js';
import { buildTextLayer } from './text-layer.js';

const sessions = new Map(); // Document → find session

/** The positioned text of a page of either format. */
export function pageTextOf(doc, index, options) {
  const { ofd, pdf } = engines();
  return doc.kind === 'pdf' ? pdf.pdfPageText(doc, index, options) : ofd.ofdPageText(doc, index, options);
}

/** Scrolls the stage so that the share of page `index` is in view, a third down from the top. */
function reveal(index, share) {
  const stage = $('stage');
  const ph = state.pageEls[index];
  if (!stage || !ph) return;
  const page = ph.getBoundingClientRect();
  const view = stage.getBoundingClientRect();
  const top = page.top + share.top * page.height;
  const bottom = top + share.height * page.height;
  const left = page.left + share.left * page.width;
  const right = left + share.width * page.width;
  if (top < view.top || bottom > view.bottom) stage.scrollTop += top - view.top - stage.clientHeight / 3;
  if (left < view.left || right > view.right) stage.scrollLeft += left - view.left - stage.clientWidth / 3;
}

function viewOf(doc) {
  const active = () => state.doc === doc;
  return {
    pageCount: doc.pages.length,
    pageText: (index, options) => pageTextOf(doc, index, options),
    currentPage: () => (active() ? state.current : 0),
    drawnPage: (index) => (active() && state.rendered.has(index) ? state.pageEls[index] ?? null : null),
    pageSize: (index) => (active() ? pageSize(index) : { w: doc.pages[index]?.w || doc.pageW, h: doc.pages[index]?.h || doc.pageH }),
    rotation: (index) => (active() ? pageRotation(index) : 0),
    reveal: (index, share) => { if (active()) reveal(index, share); },
  };
}

/** The find session of the active document, made on first use; null without a document. */
export function activeFindSession() {
  const doc = state.doc;
  if (!doc) return null;
  if (!sessions.has(doc)) sessions.set(doc, createFindSession(viewOf(doc)));
  return sessions.get(doc);
}

async function addOfdTextLayer(doc, index, element) {
  try {
    const text = await pageTextOf(doc, index);
    if (state.doc !== doc || !element.isConnected || !state.rendered.has(index)) return;
    const layer = buildTextLayer(text, pageSize(index), pageRotation(index));
    element.querySelector(':scope > .textLayer')?.remove();
    if (!layer) return;
    layer.dataset.index = String(index);
    element.append(layer);
    element.classList.add('has-text-layer');
    fitTextLayer(layer, element);
  } catch (err) {
    console.warn('文字层生成失败', index, err);
  }
}

function onPageRendered({ detail: { doc, index, element } }) {
  if (doc.kind !== 'pdf') addOfdTextLayer(doc, index, element);
  sessions.get(doc)?.pageDrawn(index);
}

let bar = null;

export function initFind() {
  bar = initFindBar({ host: $('stage'), session: activeFindSession });
  $('btnFind')?.addEventListener('click', () => bar.open());
  document.addEventListener('lumvo:pagerendered', onPageRendered);
  document.addEventListener('lumvo:tabshown', () => bar.refresh());
  document.addEventListener('lumvo:docreleased', ({ detail: { doc } }) => {
    sessions.get(doc)?.destroy();
    sessions.delete(doc);
    bar.refresh();
  });
  return bar;
}
