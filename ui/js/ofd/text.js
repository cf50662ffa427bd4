// Text objects: font list, character gaps (DeltaX / DeltaY with "g" groups), measured
// advances, horizontal and vertical placement.

import { LIMITS } from '../limits.js';
import { charRoom, spendChars } from './budget.js';
import { measuredAdvance } from './advances.js';
import { colorOf } from './colors.js';
import { glyphChars, glyphIdsOf, selectableCopy } from './glyph-text.js';
import { num, first, collect, attr } from './xml.js';
import { plain, round4, svgEl, XML_NS } from './svg.js';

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

/** A family name quoted for a CSS font list. */
function quoted(name) {
  return `"${String(name).replace(/[\\"]/g, '\\$&').replace(/[\n\r\f]/g, ' ')}"`;
}

/** The font list of a font ID; records the warning of a declared font that is not embedded. */
export function familyFor(doc, fontId) {
  const font = fontId !== undefined ? doc.fonts.get(fontId) : undefined;
  if (!font) return '"SimSun", serif';
  if (!font.embedded) doc.fontWarnings.add(font.name || `字体 ${font.id}`);
  return [font.family, font.name, 'SimSun'].map(quoted).join(', ') + ', serif';
}

/** Whether the font of the ID draws glyphs by ID (its cmap was made when it was loaded). */
function glyphCodesFont(doc, fontId) {
  return Boolean(fontId !== undefined && doc.fonts.get(fontId)?.glyphCodes);
}

/** The first `max` characters (code points) of a text, and whether that is all of it. */
function leadingChars(raw, max) {
  const chars = [];
  let units = 0;
  for (const ch of raw) {
    if (chars.length >= max) break;
    chars.push(ch);
    units += ch.length;
  }
  return { chars, whole: units === raw.length };
}

function readStyle(el, doc, paint) {
  const size = num(attr(el, 'Size'), 3.5);
  const hscale = num(attr(el, 'HScale'), 1);
  const charDirection = num(attr(el, 'CharDirection'), 0);
  return {
    readDirection: num(attr(el, 'ReadDirection'), 0),
    hscale: hscale > 0 ? hscale : 1,
    charRotation: [90, 180, 270].includes(charDirection) ? charDirection : 0,
    size,
    family: familyFor(doc, attr(el, 'Font')),
    fill: paint.fill ?? '#000000',
    stroke: paint.stroke,
    weight: num(attr(el, 'Weight'), 400),
    italic: (attr(el, 'Italic') || '').toLowerCase() === 'true',
  };
}

function codeElement(code, style) {
  const text = svgEl('text', {
    y: num(attr(code, 'Y'), 0),
    'font-size': style.size,
    'font-family': style.family,
    fill: style.fill,
    'font-weight': style.weight === 0 || style.weight === 400 ? undefined : style.weight,
    'font-style': style.italic ? 'italic' : undefined,
    'letter-spacing': 0,
  });
  text.setAttributeNS(XML_NS, 'xml:space', 'preserve');
  if (style.stroke) {
    text.setAttribute('stroke', style.stroke);
    text.setAttribute('stroke-width', '0.05');
  }
  return text;
}

function placeVertical(text, code, chars, style) {
  const x = round4(num(attr(code, 'X'), 0) / style.hscale);
  const gaps = parseDelta(attr(code, 'DeltaY'), chars.length);
  let y = num(attr(code, 'Y'), 0);
  chars.forEach((ch, i) => {
    const span = svgEl('tspan', { x, y });
    span.textContent = ch;
    text.appendChild(span);
    y += gaps[i] ?? style.size;
  });
}

// Where the k-th offset along the reading direction puts a character.
const READ = {
  0: (x, y, o) => [x + o, y],
  90: (x, y, o) => [x, y + o],
  180: (x, y, o) => [x - o, y],
  270: (x, y, o) => [x, y - o],
};

function placeHorizontal(text, code, chars, raw, style) {
  const gaps = parseDelta(attr(code, 'DeltaX'), chars.length);
  const x0 = num(attr(code, 'X'), 0);
  const y0 = num(attr(code, 'Y'), 0);
  const read = READ[style.readDirection] ? style.readDirection : 0;
  // Line breaks inside one code: DeltaY moves the following characters down.
  const dy = read === 0 ? parseDelta(attr(code, 'DeltaY'), chars.length) : [];
  const moves = read !== 0 || dy.some((v) => v !== 0);
  // A code that steps down by DeltaY and gives no DeltaX at all is a column of characters.
  const column = read === 0 && moves && !attr(code, 'DeltaX');
  let offset = 0;
  let down = 0;
  const xs = [];
  const ys = [];
  chars.forEach((ch, i) => {
    const [x, y] = READ[read](x0, y0 + down, offset);
    xs.push(round4(x / style.hscale));
    ys.push(round4(y));
    if (i < chars.length - 1) {
      if (!column) offset += gaps[i] ?? measuredAdvance(ch, style.size, style.family) * style.hscale;
      down += dy[i] ?? 0;
    }
  });
  text.setAttribute('x', xs.join(' '));
  if (moves) text.setAttribute('y', ys.join(' '));
  if (style.charRotation) text.setAttribute('rotate', String(style.charRotation));
  text.textContent = raw;
}

/**
 * A text object as a group of text elements, or undefined when it has no text.
 * `paint` gives the object's fill and stroke paints; `charDirection` is read here.
 * HScale narrows or widens the glyphs only: the group is scaled, and the positions,
 * which come from X and the gaps, are divided by the scale so that they stay put.
 */
export function buildText(el, rc, transform, paint = { fill: colorOf(first(el, 'FillColor')), stroke: colorOf(first(el, 'StrokeColor')) }) {
  const style = readStyle(el, rc.doc, paint);
  const scale = style.hscale;
  const g = svgEl('g', { transform: scale !== 1 ? `${transform} scale(${plain(scale)} 1)` : transform });
  const vertical = num(attr(el, 'CharDirection'), 0) === 1;
  const glyphIds = glyphCodesFont(rc.doc, attr(el, 'Font')) ? glyphIdsOf(el) : undefined;
  let position = 0;
  let left = LIMITS.objectChars;
  for (const code of collect(el, 'TextCode')) {
    const raw = code.textContent;
    if (!raw) continue;
    const { chars, whole } = leadingChars(raw, charRoom(rc, left));
    spendChars(rc, chars.length, !whole);
    if (chars.length === 0) break;
    left -= chars.length;
    const shown = glyphIds?.size ? glyphChars(chars, glyphIds, position) : chars;
    position += chars.length;
    const text = codeElement(code, style);
    if (vertical) placeVertical(text, code, shown, style);
    else placeHorizontal(text, code, shown, shown === chars && whole ? raw : shown.join(''), style);
    g.appendChild(text);
    if (shown !== chars) g.appendChild(selectableCopy(text, chars));
  }
  return g.firstChild ? g : undefined;
}
