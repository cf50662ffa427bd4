// Page layout arithmetic: rows, tops, the page at an offset, the widest and tallest rows.
// Pure functions over page sizes in millimetres (after the view's rotation).

/** CSS pixels per millimetre at zoom 1. */
export const MM2PX = 96 / 25.4;
export const TOP_SPACE = 30;
export const BOTTOM_SPACE = 72;
export const SIDE_SPACE = 16;
export const ROW_GAP_SINGLE = 28;
export const ROW_GAP_SPREAD = 30;
export const SPREAD_GAP = 18;

/** The view rotation held for a page: 0, 90, 180 or 270. */
export function normalRotation(deg) {
  const r = Math.round((Number(deg) || 0) / 90) * 90;
  return ((r % 360) + 360) % 360;
}

/** A size turned by a view rotation. */
export function turned(size, rotation) {
  return rotation === 90 || rotation === 270 ? { w: size.h, h: size.w } : { w: size.w, h: size.h };
}

/** Rows of page indices: pairs in spread view, single pages otherwise. */
export function pageRows(n, spread) {
  const rows = [];
  const per = spread ? 2 : 1;
  for (let i = 0; i < n; i += per) rows.push(spread && i + 1 < n ? [i, i + 1] : [i]);
  return rows;
}

/**
 * The sizes `sizeAt(i)` of `count` pages as two columns { w, h } (Float64Array, mm): a
 * hundred thousand pages cost two arrays, not a hundred thousand objects.
 */
export function sizeColumns(count, sizeAt) {
  const w = new Float64Array(count);
  const h = new Float64Array(count);
  for (let i = 0; i < count; i++) {
    const s = sizeAt(i);
    w[i] = s.w;
    h[i] = s.h;
  }
  return { w, h };
}

/** The columns with the pages listed in `turnedPages` (turned by 90 or 270 degrees) on their side. */
export function turnedColumns(sizes, turnedPages) {
  if (!turnedPages.length) return sizes;
  const w = sizes.w.slice();
  const h = sizes.h.slice();
  for (const i of turnedPages) if (i < w.length) { w[i] = sizes.h[i]; h[i] = sizes.w[i]; }
  return { w, h };
}

/**
 * Placeholder sizes (px: `widths`, `heights`), tops, row heights and the total height for the
 * page sizes in columns (mm). Both pages of a spread row share the row's top; `rowHeights[i]`
 * is the height of page i's row. One pass over typed arrays, whatever the page count.
 */
export function computeLayout(sizes, { zoom, spread, mm2px }) {
  const n = sizes.w.length;
  const k = mm2px * zoom;
  const widths = new Float64Array(n);
  const heights = new Float64Array(n);
  const tops = new Float64Array(n);
  const rowHeights = new Float64Array(n);
  const gap = spread ? ROW_GAP_SPREAD : ROW_GAP_SINGLE;
  const per = spread ? 2 : 1;
  let top = TOP_SPACE;
  let width = 0;
  for (let first = 0; first < n; first += per) {
    const last = Math.min(n, first + per);
    let height = 0;
    let rowWidth = (last - first - 1) * SPREAD_GAP;
    for (let i = first; i < last; i++) {
      widths[i] = sizes.w[i] * k;
      heights[i] = sizes.h[i] * k;
      tops[i] = top;
      height = Math.max(height, heights[i]);
      rowWidth += widths[i];
    }
    for (let i = first; i < last; i++) rowHeights[i] = height;
    width = Math.max(width, rowWidth);
    top += height + (last < n ? gap : 0);
  }
  return { widths, heights, tops, rowHeights, height: top + BOTTOM_SPACE, width: width + 2 * SIDE_SPACE };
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

/** The widest row in mm (210 without pages). */
export function rowWidthMM(sizes, spread) {
  const n = sizes.w.length;
  if (!n) return 210;
  let widest = 0;
  for (let i = 0; i < n; i += spread ? 2 : 1) widest = Math.max(widest, sizes.w[i] + (spread && i + 1 < n ? sizes.w[i + 1] : 0));
  return widest;
}

/** The tallest page in mm (297 without pages). */
export function rowHeightMM(sizes) {
  const n = sizes.h.length;
  if (!n) return 297;
  let tallest = 0;
  for (let i = 0; i < n; i++) tallest = Math.max(tallest, sizes.h[i]);
  return tallest;
}
