// Building SVG elements and writing numbers into their attributes.

export const SVG_NS = 'http://www.w3.org/2000/svg';
export const XLINK_NS = 'http://www.w3.org/1999/xlink';
export const XML_NS = 'http://www.w3.org/XML/1998/namespace';

/** Shortest decimal form that reads back as the same number. */
export function plain(n) {
  return Object.is(n, -0) ? '0' : String(n);
}

/** A number rounded to four decimals, then in plain form (3.14159 → 3.1416). */
export function round4(n) {
  return plain(Math.round(n * 1e4) / 1e4);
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
