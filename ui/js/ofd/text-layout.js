// Where the characters of one TextCode go, in the text object's own space (before HScale
// narrows the glyphs): X/Y, DeltaX/DeltaY with their "g" groups, ReadDirection, the
// vertical layout and the measured advances. Drawing (text.js) and the positioned page
// text (page-text.js) both place characters through here, so that they always agree.

import { measuredAdvance } from './advances.js';
import { attr, num } from './xml.js';

/** Character gaps of a spacing text for n characters (at most n − 1 values). */
export function parseDelta(text, n) {
  const wanted = Math.max(0, n - 1);
  if (text === undefined || text === null || text === '' || wanted === 0) return [];
  const tokens = String(text).trim().split(/\s+/).filter(Boolean);
  const out = [];
  for (let i = 0; i < tokens.length && out.length < wanted;) {
    const t = tokens[i];
    if (t === 'g' || t === 'G') {
      const count = parseInt(tokens[i + 1], 10);
      const value = tokens[i + 2] === undefined ? NaN : num(tokens[i + 2], NaN);
      i += 3;
      if (!(count > 0) || !Number.isFinite(value)) continue;
      for (let k = 0; k < count && out.length < wanted; k++) out.push(value);
    } else {
      const v = num(t, NaN);
      if (Number.isFinite(v)) out.push(v);
      i++;
    }
  }
  return out;
}

/** The placement attributes of a text object: size, HScale, directions. */
export function textPlacementStyle(el) {
  const hscale = num(attr(el, 'HScale'), 1);
  const charDirection = num(attr(el, 'CharDirection'), 0);
  return {
    size: num(attr(el, 'Size'), 3.5),
    hscale: hscale > 0 ? hscale : 1,
    readDirection: num(attr(el, 'ReadDirection'), 0),
    charRotation: [90, 180, 270].includes(charDirection) ? charDirection : 0,
    // CharDirection="1" (not an angle) stacks the characters upright in a column.
    vertical: charDirection === 1,
  };
}

// Where the k-th offset along the reading direction puts a character.
const READ = {
  0: (x, y, o) => [x + o, y],
  90: (x, y, o) => [x, y + o],
  180: (x, y, o) => [x - o, y],
  270: (x, y, o) => [x, y - o],
};

/** The reading direction actually used (one of 0, 90, 180, 270). */
export function readAngle(style) {
  return READ[style.readDirection] ? style.readDirection : 0;
}

function verticalLayout(code, chars, style) {
  const x = num(attr(code, 'X'), 0);
  const gaps = parseDelta(attr(code, 'DeltaY'), chars.length);
  let y = num(attr(code, 'Y'), 0);
  const xs = [];
  const ys = [];
  chars.forEach((ch, i) => {
    xs.push(x);
    ys.push(y);
    y += gaps[i] ?? style.size;
  });
  return { xs, ys, moves: true, column: true };
}

/** The steps down of a horizontal code (line breaks by DeltaY), and what they make of it. */
function downSteps(code, count, read) {
  const dy = read === 0 ? parseDelta(attr(code, 'DeltaY'), count) : [];
  const moves = read !== 0 || dy.some((v) => v !== 0);
  // A code that steps down by DeltaY and gives no DeltaX at all is a column of characters.
  const column = read === 0 && moves && !attr(code, 'DeltaX');
  return { dy, moves, column };
}

/** Whether a code of `count` characters is laid out as a column (read downwards). */
export function codeIsColumn(code, count, style) {
  return style.vertical || downSteps(code, count, readAngle(style)).column;
}

function horizontalLayout(code, chars, style, family) {
  const gaps = parseDelta(attr(code, 'DeltaX'), chars.length);
  const x0 = num(attr(code, 'X'), 0);
  const y0 = num(attr(code, 'Y'), 0);
  const read = readAngle(style);
  // Line breaks inside one code: DeltaY moves the following characters down.
  const { dy, moves, column } = downSteps(code, chars.length, read);
  let offset = 0;
  let down = 0;
  const xs = [];
  const ys = [];
  chars.forEach((ch, i) => {
    const [x, y] = READ[read](x0, y0 + down, offset);
    xs.push(x);
    ys.push(y);
    if (i < chars.length - 1) {
      if (!column) offset += gaps[i] ?? measuredAdvance(ch, style.size, family) * style.hscale;
      down += dy[i] ?? 0;
    }
  });
  return { xs, ys, moves, column };
}

/**
 * The origins { xs, ys } of a code's characters in the object's own space; `moves` tells
 * that they do not all sit on one baseline, `column` that they are stacked downwards.
 */
export function codeLayout(code, chars, style, family) {
  return style.vertical ? verticalLayout(code, chars, style) : horizontalLayout(code, chars, style, family);
}
