// A page's text in reading order: the page's pieces of runs (./text-pieces.js) in blocks
// (./text-blocks.js), and in each block its horizontal lines top to bottom, a line being the
// pieces that stand on the same foot, left to right; then its columns of vertical text from
// right to left, each from top to bottom. Text turned at a slant (watermarks, seals) comes
// last, in columns from right to left. Pieces that share a line are joined directly, or
// with a space where a gap lies between them. Pure functions: no DOM.
import { textPieces } from './text-pieces.js';
import { textBlocks, overlapShare } from './text-blocks.js';
import { lineGroups } from './text-lines.js';

const CJK = /[\u2e80-\u9fff\ua000-\ua4cf\uac00-\ud7af\uf900-\ufaff\ufe30-\ufe4f\uff00-\uffef]/;

/** A block's horizontal pieces in lines, top to bottom. */
const rowsOf = (pieces) => lineGroups(pieces.filter((p) => !p.vertical)).map((l) => l.pieces);

/** A block's vertical pieces in columns that overlap across, right to left. */
function columnsOf(pieces) {
  const columns = [];
  for (const p of pieces.filter((q) => q.vertical).sort((a, b) => a.box.x - b.box.x)) {
    const last = columns[columns.length - 1];
    if (last && overlapShare(p.box.x, p.box.x + p.box.w, last.lo, last.hi) >= 0.5) {
      last.pieces.push(p);
      last.hi = Math.max(last.hi, p.box.x + p.box.w);
    } else {
      columns.push({ lo: p.box.x, hi: p.box.x + p.box.w, pieces: [p] });
    }
  }
  return columns.reverse().map((c) => c.pieces);
}

/** The usual gap between neighbouring characters of a piece along the axis (letter spacing). */
function ownGap(piece, along, extent) {
  const { chars } = piece.run;
  const to = Math.min(piece.to, chars.length);
  if (to - piece.from < 2) return 0;
  let sum = 0;
  for (let k = piece.from + 1; k < to; k++) sum += chars[k][along] - (chars[k - 1][along] + chars[k - 1][extent]);
  return Math.max(0, sum / (to - piece.from - 1));
}

/**
 * The separator between two pieces of a line: a gap wider than the pieces' own letter
 * spacing by a character (a third of one in Latin text) reads as a space.
 */
function separator(prev, next, gap, size, spacing) {
  const a = prev.run.str[prev.to - 1] ?? '';
  const b = next.run.str[next.from] ?? '';
  if (/\s/.test(a) || /\s/.test(b)) return '';
  const wide = CJK.test(a) || CJK.test(b);
  return gap - spacing > (wide ? 1 : 0.3) * size ? ' ' : '';
}

function orderedLine(pieces, along, extent) {
  pieces.sort((a, b) => a.box[along] - b.box[along]);
  return pieces.map((p, k) => {
    const entry = { run: p.i, from: p.from, to: p.to, sep: '' };
    if (k === 0) return entry;
    const prev = pieces[k - 1];
    const gap = p.box[along] - (prev.box[along] + prev.box[extent]);
    const size = Math.max(1e-6, Math.min(prev.run.fontSize || prev.size, p.run.fontSize || p.size));
    const spacing = Math.max(ownGap(prev, along, extent), ownGap(p, along, extent));
    entry.sep = separator(prev, p, gap, size, spacing);
    return entry;
  });
}

const singleRun = (line) => line.every((e) => e.run === line[0].run);

/**
 * Lines that only carry one run on from the line before, wrapped in its box (an address, a
 * code), are read as one line again.
 */
function joinWrapped(lines) {
  const out = [];
  for (const line of lines) {
    const last = out[out.length - 1];
    const goesOn = last && line.length === 1 && singleRun(last)
      && line[0].run === last[0].run && line[0].from === last[last.length - 1].to;
    if (goesOn) last.push({ ...line[0], sep: '' });
    else out.push(line);
  }
  return out;
}

/**
 * The page's lines in reading order: each a list of { run (index), from, to (the run's
 * UTF-16 units on this line), sep (text before it) }. Runs without characters are left out.
 */
export function readingOrder(runs) {
  const pieces = textPieces(runs);
  const lines = [];
  for (const block of textBlocks(pieces.filter((p) => !p.turned))) {
    for (const row of rowsOf(block)) lines.push(orderedLine(row, 'x', 'w'));
    for (const column of columnsOf(block)) lines.push(orderedLine(column, 'y', 'h'));
  }
  for (const column of columnsOf(pieces.filter((p) => p.turned))) lines.push(orderedLine(column, 'y', 'h'));
  return joinWrapped(lines);
}

/** The page's text in reading order, one line of text per line of the page. */
export function readingText(pageText) {
  return readingOrder(pageText.runs)
    .map((line) => line.map(({ run, from, to, sep }) => sep + pageText.runs[run].str.slice(from, to)).join(''))
    .join('\n');
}
