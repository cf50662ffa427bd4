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
 * Placeholder sizes (px), tops, row heights and the total height for the given sizes (mm).
 * Both pages of a spread row share the row's top; `rowHeights[i]` is the height of page i's row.
 */
export function computeLayout(sizes, { zoom, spread, mm2px }) {
  const dims = sizes.map((s) => ({ w: s.w * mm2px * zoom, h: s.h * mm2px * zoom }));
  const tops = new Array(sizes.length);
  const rowHeights = new Array(sizes.length);
  const gap = spread ? ROW_GAP_SPREAD : ROW_GAP_SINGLE;
  let top = TOP_SPACE;
  let width = 0;
  const rows = pageRows(sizes.length, spread);
  rows.forEach((row, k) => {
    let height = 0;
    let rowWidth = 0;
    for (const i of row) {
      tops[i] = top;
      height = Math.max(height, dims[i].h);
      rowWidth += dims[i].w;
    }
    for (const i of row) rowHeights[i] = height;
    width = Math.max(width, rowWidth + (row.length - 1) * SPREAD_GAP);
    top += height + (k < rows.length - 1 ? gap : 0);
  });
  return { dims, tops, rowHeights, height: top + BOTTOM_SPACE, width: width + 2 * SIDE_SPACE };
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
  if (!sizes.length) return 210;
  let widest = 0;
  for (const row of pageRows(sizes.length, spread)) widest = Math.max(widest, row.reduce((sum, i) => sum + sizes[i].w, 0));
  return widest;
}

/** The tallest page in mm (297 without pages). */
export function rowHeightMM(sizes) {
  if (!sizes.length) return 297;
  let tallest = 0;
  for (const s of sizes) tallest = Math.max(tallest, s.h);
  return tallest;
}
