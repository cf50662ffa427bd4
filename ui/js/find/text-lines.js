// Lines of text pieces (./text-pieces.js): pieces that stand on the same foot, or smaller
// ones raised or lowered within a line (an index, a footnote's mark); whether the lines of
// two columns are the same rows; whether lines hold fields ("名称：…"). Pure: no DOM.

// Feet closer than this share of a character stand on the same line.
const SAME_LINE = 0.4;
// Characters up to this share of a line's size, raised or lowered within it, belong to it.
const RAISED = 0.8;
// Lines of two columns are the same rows when their feet are this close, and the larger
// characters no more than this many times the smaller (a title is no cell of its fields' rows).
const SAME_ROW = 0.25;
const ROW_SIZES = 1.6;
// How many of the latest lines a piece may join: lines are made in order of their feet.
const LINES_LOOKED_AT = 4;
// A label and its value.
const FIELD = /[:：]\s*\S/u;

/** Whether a piece stands on a line ({ top, base, size } of the line's largest piece). */
function onLine(line, p) {
  const small = Math.min(p.size, line.size);
  if (Math.abs(p.base - line.base) <= SAME_LINE * small) return true;
  if (Math.max(p.size, line.size) * RAISED < small) return false;
  const overlap = Math.min(p.base, line.base) - Math.max(p.box.y, line.top);
  return overlap >= 0.5 * small;
}

/** Horizontal pieces in lines, top to bottom: { top, base, size (of its largest piece), pieces }. */
export function lineGroups(pieces) {
  const lines = [];
  for (const p of [...pieces].sort((a, b) => a.base - b.base)) {
    let line = null;
    for (let k = lines.length - 1; k >= Math.max(0, lines.length - LINES_LOOKED_AT) && !line; k--) {
      if (onLine(lines[k], p)) line = lines[k];
    }
    if (!line) lines.push((line = { top: p.box.y, base: p.base, size: p.size, pieces: [] }));
    line.pieces.push(p);
    if (p.size > line.size) Object.assign(line, { top: p.box.y, base: p.base, size: p.size });
  }
  return lines.sort((a, b) => a.base - b.base);
}

/** Two lists of lines (top to bottom) as one, lines that stand on the same foot joined (into `a`'s). */
export function mergeLines(a, b) {
  const out = [];
  let i = 0;
  let j = 0;
  while (i < a.length || j < b.length) {
    const [la, lb] = [a[i], b[j]];
    if (la && lb && onLine(la, { box: { y: lb.top }, base: lb.base, size: lb.size })) {
      for (const p of lb.pieces) la.pieces.push(p);
      if (lb.size > la.size) Object.assign(la, { top: lb.top, base: lb.base, size: lb.size });
      out.push(la);
      i++;
      j++;
    } else if (!lb || (la && la.base <= lb.base)) {
      out.push(la);
      i++;
    } else {
      out.push(lb);
      j++;
    }
  }
  return out;
}

function sameRow(a, b) {
  const [small, large] = a.size <= b.size ? [a.size, b.size] : [b.size, a.size];
  return Math.abs(a.base - b.base) <= SAME_ROW * small && large <= ROW_SIZES * small;
}

/** Whether every line of the list with fewer lines is a row of the other. */
export function sameRows(la, lb) {
  if (!la.length || !lb.length) return false;
  const [few, many] = la.length <= lb.length ? [la, lb] : [lb, la];
  return few.every((f) => many.some((m) => sameRow(f, m)));
}

const lineText = (line) => [...line.pieces].sort((a, b) => a.box.x - b.box.x).map((p) => p.run.str.slice(p.from, p.to)).join('');

/** How many of the lines hold a label and its value. */
export const fieldCount = (lines) => lines.filter((l) => FIELD.test(lineText(l))).length;

/** Whether any piece holds a label's colon (a quick test before looking for fields). */
export const mayHoldFields = (pieces) => pieces.some((p) => /[:：]/u.test(p.run.str.slice(p.from, p.to)));
