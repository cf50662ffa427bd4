// A page's runs cut into pieces that each lie on one line: a run drawn over several lines
// (text wrapped in its box) gives one piece per line, so that it takes the room of its lines
// and no more when the page is divided into blocks. Pure functions: no DOM.

/** A run reads across the page (not down it, nor turned past 45°). */
export const isHorizontal = (run) => !run.vertical && (run.angle < 45 || run.angle > 315);

// How far from a quarter turn a run still reads down the page.
const COLUMN_SLACK = 10;

/** A run reads down the page: vertical writing, or turned by a quarter. */
function readsDown(run) {
  const off = Math.abs(((run.angle % 180) + 180) % 180 - 90);
  return run.vertical || off <= COLUMN_SLACK;
}

const isLowSurrogate = (code) => code >= 0xdc00 && code <= 0xdfff;

/** The box around characters `from` to `to` (end excluded) of a run. */
function boxOf(chars, from, to) {
  let x0 = Infinity; let y0 = Infinity; let x1 = -Infinity; let y1 = -Infinity;
  for (let k = from; k < to; k++) {
    const c = chars[k];
    x0 = Math.min(x0, c.x); y0 = Math.min(y0, c.y);
    x1 = Math.max(x1, c.x + c.w); y1 = Math.max(y1, c.y + c.h);
  }
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

/**
 * Where a horizontal run starts a new line (wrapped in its box): a character that begins
 * left of the previous one and stands lower by half a character or more. Text along an arc
 * or stepping up and down keeps going right and stays one piece.
 */
function lineStarts(run) {
  const { chars, str } = run;
  const starts = [0];
  let prev = null;
  for (let k = 0; k < Math.min(chars.length, str.length); k++) {
    const c = chars[k];
    if (!(c.h > 0) || isLowSurrogate(str.charCodeAt(k))) continue;
    if (prev && c.x < prev.x && c.y + c.h - (prev.y + prev.h) >= 0.5 * Math.min(c.h, prev.h)) starts.push(k);
    prev = c;
  }
  return starts;
}

function piece(i, run, from, to, kind = 'row') {
  const box = boxOf(run.chars, from, Math.min(to, run.chars.length));
  const vertical = kind !== 'row';
  return { i, run, from, to, box, vertical, turned: kind === 'turned', base: box.y + box.h, size: Math.max(1e-6, vertical ? box.w : box.h) };
}

/**
 * The page's pieces: { i (run index), run, from, to (its UTF-16 units), box, vertical
 * (it reads down the page or is turned), turned (at a slant: a watermark, text along a
 * seal's ring), base (the foot of its line), size (its characters' height, or width down a
 * column) }. Runs without characters give none.
 */
export function textPieces(runs) {
  const pieces = [];
  runs.forEach((run, i) => {
    const n = run.str.length;
    if (!n || !run.chars?.length) return;
    if (!isHorizontal(run)) {
      pieces.push(piece(i, run, 0, n, readsDown(run) ? 'column' : 'turned'));
      return;
    }
    const starts = lineStarts(run);
    starts.forEach((from, k) => pieces.push(piece(i, run, from, starts[k + 1] ?? n)));
  });
  return pieces;
}
