// Zoom with its limits, and the two fit modes measured against the stage.
import { state } from '../state.js';
import { $ } from '../dom.js';
import { mm2px } from '../engines.js';
import { updateStatusLive } from '../status.js';
import { ensureThumbsVisible } from '../rail.js';
import { layout } from './layout.js';
import { ensureVisible } from './render.js';
import { rowWidthMM, rowHeightMM } from './geometry.js';

export const ZOOM_MIN = 0.1;
export const ZOOM_MAX = 6;
const RENDER_DELAY_MS = 70;

export function clampZoom(z) {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, Number(z) || 1));
}

export function setZoom(z, mode = 'custom') {
  if (!state.doc) return;
  state.zoom = clampZoom(z);
  state.mode = mode;
  layout();
  $('zoomLabel').textContent = `${Math.round(state.zoom * 100)}%`;
  updateStatusLive();
  clearTimeout(state._zoomTimer);
  state._zoomTimer = setTimeout(() => {
    state._zoomTimer = null;
    ensureVisible();
  }, RENDER_DELAY_MS);
  ensureThumbsVisible();
}

/** The stage's room for pages, measured with its vertical scrollbar forced on. */
export function stageAvail(dx, dy) {
  const stage = $('stage');
  const before = stage.style.overflowY;
  stage.style.overflowY = 'scroll';
  const width = stage.clientWidth - dx;
  const height = stage.clientHeight - dy;
  stage.style.overflowY = before;
  return { width, height };
}

export function fitWidth() {
  if (!state.doc) return;
  const { width } = stageAvail(56, 48);
  setZoom(width / (rowWidthMM() * mm2px()), 'fitWidth');
}

export function fitPage() {
  if (!state.doc) return;
  const { width, height } = stageAvail(56, 48);
  const px = mm2px();
  setZoom(Math.min(width / (rowWidthMM() * px), height / (rowHeightMM() * px)), 'fitPage');
}

/** Applies the fit again when the mode is one of the fits; "custom" keeps its zoom. */
export function refit() {
  if (state.mode === 'fitWidth') fitWidth();
  else if (state.mode === 'fitPage') fitPage();
}
