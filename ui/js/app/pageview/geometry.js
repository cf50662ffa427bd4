// Page geometry of the active document: sizes, view rotation, rows, tops and the page at an offset.
import { state } from '../state.js';

export const TOP_SPACE = 30;
export const ROW_GAP_SINGLE = 28;
export const ROW_GAP_SPREAD = 30;

/** A page's own size in mm: the page entry's when it has one, else the Document's. */
export function pageSize(i) {
  const doc = state.doc;
  const entry = doc?.pages?.[i];
  if (entry && entry.w) return { w: entry.w, h: entry.h };
  return { w: doc?.pageW ?? 210, h: doc?.pageH ?? 297 };
}

/** The view rotation of page i: 0, 90, 180 or 270. */
export function pageRotation(i) {
  const r = Math.round((Number(state.rotation[i]) || 0) / 90) * 90;
  return ((r % 360) + 360) % 360;
}

/** The page size after its view rotation. */
export function effectiveSize(i) {
  const s = pageSize(i);
  const r = pageRotation(i);
  return r === 90 || r === 270 ? { w: s.h, h: s.w } : s;
}

export function pageStep() {
  return state.spread ? 2 : 1;
}

/** Rows of page indices: pairs in spread view, single pages otherwise. */
export function pageRows(n, spread) {
  const rows = [];
  const per = spread ? 2 : 1;
  for (let i = 0; i < n; i += per) rows.push(spread && i + 1 < n ? [i, i + 1] : [i]);
  return rows;
}

/**
 * Placeholder sizes (px) and tops for the given effective sizes (mm).
 * Both pages of a spread row share the row's top.
 */
export function computeLayout(sizes, { zoom, spread, mm2px }) {
  const dims = sizes.map((s) => ({ w: s.w * mm2px * zoom, h: s.h * mm2px * zoom }));
  const tops = new Array(sizes.length);
  const gap = spread ? ROW_GAP_SPREAD : ROW_GAP_SINGLE;
  let top = TOP_SPACE;
  for (const row of pageRows(sizes.length, spread)) {
    let height = 0;
    for (const i of row) {
      tops[i] = top;
      height = Math.max(height, dims[i].h);
    }
    top += height + gap;
  }
  return { dims, tops };
}

/** The last page whose top is at or above the offset (0 when none); first of its row in spread view. */
export function findPageAt(tops, offset, spread) {
  let lo = 0;
  let hi = tops.length - 1;
  let found = 0;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid] <= offset) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return spread && found % 2 === 1 ? found - 1 : found;
}

export function pageAt(offset) {
  return findPageAt(state.pageTops, offset, state.spread);
}

function effectiveSizes() {
  const n = state.doc?.pages.length ?? 0;
  return Array.from({ length: n }, (_, i) => effectiveSize(i));
}

/** The widest row in mm (210 without pages). */
export function rowWidthMM() {
  const sizes = effectiveSizes();
  if (!sizes.length) return 210;
  return Math.max(...pageRows(sizes.length, state.spread).map((row) => row.reduce((sum, i) => sum + sizes[i].w, 0)));
}

/** The tallest row in mm (297 without pages). */
export function rowHeightMM() {
  const sizes = effectiveSizes();
  if (!sizes.length) return 297;
  return Math.max(...sizes.map((s) => s.h));
}

export { effectiveSizes };
