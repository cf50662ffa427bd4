// A page's runs in reading order: horizontal lines from top to bottom, each from left to
// right, then vertical columns from right to left, each from top to bottom. Runs that
// share a line are joined directly, or with a space where a gap lies between them.
// Pure functions: no DOM.

const CJK = /[\u2e80-\u9fff\ua000-\ua4cf\uac00-\ud7af\uf900-\ufaff\ufe30-\ufe4f\uff00-\uffef]/;

/** The box around a run's characters, or null when it has none. */
function runBox(run) {
  if (!run.chars?.length) return null;
  let x0 = Infinity; let y0 = Infinity; let x1 = -Infinity; let y1 = -Infinity;
  for (const c of run.chars) {
    x0 = Math.min(x0, c.x); y0 = Math.min(y0, c.y);
    x1 = Math.max(x1, c.x + c.w); y1 = Math.max(y1, c.y + c.h);
  }
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

const isHorizontal = (run) => !run.vertical && (run.angle < 45 || run.angle > 315);

/** Overlap of two intervals as a share of the shorter one. */
function overlapShare(a0, a1, b0, b1) {
  const shorter = Math.min(a1 - a0, b1 - b0);
  return shorter > 0 ? (Math.min(a1, b1) - Math.max(a0, b0)) / shorter : 0;
}

// How many of the latest lines a run may join: lines are made in order of their tops.
const LINES_LOOKED_AT = 4;

/**
 * Groups entries { i, box } into lines along one axis: `lo`/`size` name the axis across
 * the lines ('y'/'h' for rows), entries sorted by `lo` first.
 */
function groupLines(entries, lo, size) {
  const lines = [];
  entries.sort((a, b) => a.box[lo] - b.box[lo]);
  for (const e of entries) {
    const a0 = e.box[lo];
    const a1 = a0 + e.box[size];
    let line = null;
    for (let k = lines.length - 1; k >= Math.max(0, lines.length - LINES_LOOKED_AT); k--) {
      if (overlapShare(a0, a1, lines[k].lo, lines[k].hi) >= 0.5) { line = lines[k]; break; }
    }
    if (!line) lines.push((line = { lo: a0, hi: a1, entries: [] }));
    line.entries.push(e);
    line.hi = Math.max(line.hi, a1);
  }
  return lines;
}

/** The usual gap between neighbouring characters of a run along the axis (letter spacing). */
function ownGap(entry, along, extent) {
  const chars = entry.run.chars;
  if (chars.length < 2) return 0;
  let sum = 0;
  for (let k = 1; k < chars.length; k++) sum += chars[k][along] - (chars[k - 1][along] + chars[k - 1][extent]);
  return Math.max(0, sum / (chars.length - 1));
}

/**
 * The separator between two runs of a line: a gap wider than the runs' own letter spacing
 * by a character (a third of one in Latin text) reads as a space.
 */
function separator(prev, next, gap, size, spacing) {
  const a = prev.run.str.at(-1) ?? '';
  const b = next.run.str[0] ?? '';
  if (/\s/.test(a) || /\s/.test(b)) return '';
  const wide = CJK.test(a) || CJK.test(b);
  return gap - spacing > (wide ? 1 : 0.3) * size ? ' ' : '';
}

function orderedLine(line, along, extent) {
  line.entries.sort((a, b) => a.box[along] - b.box[along]);
  return line.entries.map((e, k) => {
    if (k === 0) return { run: e.i, sep: '' };
    const prev = line.entries[k - 1];
    const gap = e.box[along] - (prev.box[along] + prev.box[extent]);
    const size = Math.max(1e-6, Math.min(prev.run.fontSize || prev.box.h, e.run.fontSize || e.box.h));
    const spacing = Math.max(ownGap(prev, along, extent), ownGap(e, along, extent));
    return { run: e.i, sep: separator(prev, e, gap, size, spacing) };
  });
}

/**
 * The page's lines in reading order: each a list of { run (index), sep (text before it) }.
 * Runs without characters keep their place at the end.
 */
export function readingOrder(runs) {
  const rows = [];
  const columns = [];
  runs.forEach((run, i) => {
    const box = runBox(run);
    if (box) (isHorizontal(run) ? rows : columns).push({ i, run, box });
  });
  const lines = groupLines(rows, 'y', 'h').map((l) => orderedLine(l, 'x', 'w'));
  const cols = groupLines(columns, 'x', 'w').reverse().map((l) => orderedLine(l, 'y', 'h'));
  return [...lines, ...cols];
}

/** The page's text in reading order, one line of text per line of the page. */
export function readingText(pageText) {
  return readingOrder(pageText.runs)
    .map((line) => line.map(({ run, sep }) => sep + pageText.runs[run].str).join(''))
    .join('\n');
}
