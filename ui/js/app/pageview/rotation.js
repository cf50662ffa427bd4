// Per-page view rotation: turns only the display, never the file.
import { state } from '../state.js';
import { toast } from '../feedback.js';
import { resetThumb, ensureThumbsVisible } from '../rail.js';
import { pageRotation } from './geometry.js';
import { layout } from './layout.js';
import { ensureVisible } from './render.js';
import { refit } from './zoom.js';
import { keepPageInPlace } from './anchor.js';

export function rotatePage(i) {
  const n = state.doc?.pages.length ?? 0;
  if (!state.doc || !(i >= 0 && i < n)) return;
  state.rotation[i] = (pageRotation(i) + 90) % 360;
  applyRotation([i]);
}

export function rotateAllPages() {
  if (!state.doc) return;
  const all = state.doc.pages.map((_, i) => i);
  for (const i of all) state.rotation[i] = (pageRotation(i) + 90) % 360;
  applyRotation(all);
}

export function resetRotation() {
  if (!state.doc) return;
  const turned = state.doc.pages.map((_, i) => i).filter((i) => pageRotation(i) !== 0);
  if (!turned.length) {
    toast('当前没有旋转过的页面', 'info', 1800);
    return;
  }
  for (const i of turned) state.rotation[i] = 0;
  applyRotation(turned);
}

export function applyRotation(indices) {
  if (!state.doc) return;
  for (const i of indices) {
    state.rendered.delete(i);
    state.rendering.delete(i);
    state.thumbRendered.delete(i);
    state.pageEls[i]?.replaceChildren();
    resetThumb(i);
  }
  keepPageInPlace(() => {
    layout();
    refit();
  });
  ensureVisible();
  ensureThumbsVisible();
}
