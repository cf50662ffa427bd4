// The thumbnail rail: one thumbnail per page, drawn lazily around the rail's scroll position.
import { state } from './state.js';
import { $, el, revealWithin } from './dom.js';
import { saveState } from './bridge.js';
import { engines } from './engines.js';
import { schedulePdf } from './pdf-queue.js';
import { effectiveSize, pageRotation } from './pageview/geometry.js';
import { goPage, syncPageUi } from './pageview/navigation.js';
import { refit } from './pageview/zoom.js';
import { watchPageSize } from './pageview/page-sizes.js';
import { mark } from '../trace.js';

const SLOTS_BEYOND = 2;

function sheetOf(i) {
  const thumb = $('railList').children[i];
  return thumb && Number(thumb.dataset.index) === i ? thumb.querySelector('.thumb-sheet') : null;
}

function aspect(i) {
  const { w, h } = effectiveSize(i);
  return `${w || 210} / ${h || 297}`;
}

export function buildThumbs() {
  const list = $('railList');
  list.replaceChildren();
  const n = state.doc?.pages.length ?? 0;
  for (let i = 0; i < n; i++) {
    const sheet = el('div', { class: 'thumb-sheet', style: { aspectRatio: aspect(i) } });
    const thumb = el('button', { class: 'thumb', data: { index: i } }, [sheet, el('span', { class: 'thumb-no', text: String(i + 1) })]);
    thumb.addEventListener('click', () => goPage(i));
    list.append(thumb);
  }
  syncPageUi();
  ensureThumbsVisible();
}

/** The sheet takes the page's current proportions (after its own size became known). */
export function syncThumbAspect(i) {
  const sheet = sheetOf(i);
  if (sheet) sheet.style.aspectRatio = aspect(i);
}

/** After a rotation: the sheet takes the page's new proportions and is emptied. */
export function resetThumb(i) {
  const sheet = sheetOf(i);
  if (!sheet) return;
  sheet.style.aspectRatio = aspect(i);
  sheet.replaceChildren();
}

export function ensureThumbsVisible() {
  const n = state.doc?.pages.length ?? 0;
  const rail = $('rail');
  if (!n || !rail.clientHeight) return;
  const slot = rail.scrollHeight / n || 1;
  const first = Math.max(0, Math.floor(rail.scrollTop / slot) - SLOTS_BEYOND);
  const last = Math.min(n - 1, Math.ceil((rail.scrollTop + rail.clientHeight) / slot) + SLOTS_BEYOND);
  for (let i = first; i <= last; i++) ensureThumb(i);
}

export function ensureThumb(i) {
  const doc = state.doc;
  if (!doc || state.thumbRendered.has(i)) return;
  const marks = state.thumbRendered;
  marks.add(i);
  const rotation = pageRotation(i);
  const sizeLearnt = watchPageSize(i);
  const { ofd, pdf } = engines();
  let drawing;
  if (doc.kind === 'pdf') {
    const width = sheetOf(i)?.getBoundingClientRect().width || 140;
    drawing = schedulePdf(() => pdf.renderPdfPage(doc, i, width, Math.min(2, window.devicePixelRatio || 1), rotation));
  } else {
    drawing = Promise.resolve().then(() => ofd.renderPage(doc, i, rotation));
  }
  drawing.then((node) => {
    if (state.doc !== doc) {
      marks.delete(i);
      return;
    }
    const sheet = sheetOf(i);
    if (sheet && node && pageRotation(i) === rotation) {
      sheet.replaceChildren(node);
      mark('first-thumbnail-drawn', doc);
    }
    sizeLearnt();
  }, () => marks.delete(i));
}

/** Shows the rail when the user wants it and a document is open. */
export function updateRailUi() {
  const rail = $('rail');
  const shown = !!(state.railOn && state.doc);
  const was = rail.classList.contains('on');
  rail.classList.toggle('on', shown);
  $('btnSide').classList.toggle('active', !!state.railOn);
  if (was !== shown) {
    requestAnimationFrame(() => {
      refit();
      if (shown) revealWithin(rail, $('railList').children[state.current]);
      ensureThumbsVisible();
    });
  }
}

/** The rail button: flips and stores the choice; works without a document too. */
export function toggleRail() {
  state.railOn = !state.railOn;
  updateRailUi();
  saveState();
  setTimeout(() => {
    refit();
    ensureThumbsVisible();
  }, 60);
}
