// Building SVG elements and writing numbers into their attributes. Every number written is
// finite and within the coordinate limit, so a document's absurd values still give valid SVG.

import { LIMITS } from '../limits.js';

export const SVG_NS = 'http://www.w3.org/2000/svg';
export const XLINK_NS = 'http://www.w3.org/1999/xlink';
export const XML_NS = 'http://www.w3.org/XML/1998/namespace';

/** A number kept within ± the coordinate limit; not-a-number and infinities become 0. */
export function bounded(n) {
  if (!Number.isFinite(n)) return 0;
  return Math.min(Math.max(n, -LIMITS.coordinateMM), LIMITS.coordinateMM);
}

/** Shortest decimal form that reads back as the same (bounded) number. */
export function plain(n) {
  if (typeof n !== 'number') return String(n);
  const v = bounded(n);
  return Object.is(v, -0) ? '0' : String(v);
}

/** A number rounded to four decimals, then in plain form (3.14159 → 3.1416). */
export function round4(n) {
  return plain(Math.round(bounded(n) * 1e4) / 1e4);
}

/** An SVG element with attributes; undefined and null values are left out. */
export function svgEl(tag, attrs = {}) {
  const el = document.createElementNS(SVG_NS, tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (v === undefined || v === null) continue;
    el.setAttribute(k, typeof v === 'number' ? plain(v) : v);
  }
  return el;
}
