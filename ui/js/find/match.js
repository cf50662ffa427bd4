// Matching a folded query in a page's folded text, and the boxes on the page of a match.
// Pure functions: no DOM.
import { unitPosition } from './normalize.js';

const escapeRegExp = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/**
 * The matches { start, end } (end exclusive, in folded text) of a folded query, left to
 * right, not overlapping. A space of the query matches a space or nothing, so that words
 * broken over two lines are found.
 */
export function findMatches(text, query) {
  const out = [];
  if (!query) return out;
  if (!query.includes(' ')) {
    for (let at = text.indexOf(query); at >= 0; at = text.indexOf(query, at + query.length)) {
      out.push({ start: at, end: at + query.length });
    }
    return out;
  }
  const pattern = new RegExp(query.split(' ').map(escapeRegExp).join(' ?'), 'g');
  for (const m of text.matchAll(pattern)) out.push({ start: m.index, end: m.index + m[0].length });
  return out;
}

/** Whether box b continues rectangle r along a line (same band, next to it) or a column. */
function follows(r, b) {
  const across = (p, size) => Math.min(r[p] + r[size], b[p] + b[size]) - Math.max(r[p], b[p]);
  const gap = (p, size) => Math.max(b[p] - (r[p] + r[size]), r[p] - (b[p] + b[size]));
  const reach = Math.max(r.h, b.h, r.w, b.w);
  const row = across('y', 'h') >= Math.min(r.h, b.h) / 2 && gap('x', 'w') <= reach;
  const column = across('x', 'w') >= Math.min(r.w, b.w) / 2 && gap('y', 'h') <= reach;
  return row || column;
}

function grow(r, b) {
  const x1 = Math.max(r.x + r.w, b.x + b.w);
  const y1 = Math.max(r.y + r.h, b.y + b.h);
  r.x = Math.min(r.x, b.x);
  r.y = Math.min(r.y, b.y);
  r.w = x1 - r.x;
  r.h = y1 - r.y;
}

/**
 * The page rectangles (mm, page frame) of a match: its characters' boxes, merged where
 * they follow each other on one line. `folded` is foldPageText(pageText.runs).
 */
export function matchRects(pageText, folded, { start, end }) {
  const rects = [];
  let last = null;
  for (let j = start; j < end; j++) {
    const { run, unit } = unitPosition(folded.runStarts, folded.src[j]);
    const box = pageText.runs[run]?.chars[unit];
    if (!box) continue;
    if (last && follows(last, box)) grow(last, box);
    else rects.push((last = { ...box }));
  }
  return rects;
}
