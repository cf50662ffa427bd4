// Text objects drawn as SVG text: font list, paints, and the characters placed where
// text-layout.js puts them.

import { LIMITS } from '../limits.js';
import { charRoom, spendChars } from './budget.js';
import { colorOf } from './colors.js';
import { glyphChars, glyphIdsOf, selectableCopy } from './glyph-text.js';
import { codeLayout, parseDelta, textPlacementStyle } from './text-layout.js';
import { num, first, collect, attr } from './xml.js';
import { plain, round4, svgEl, XML_NS } from './svg.js';

export { parseDelta };

/** A family name quoted for a CSS font list. */
function quoted(name) {
  return `"${String(name).replace(/[\\"]/g, '\\$&').replace(/[\n\r\f]/g, ' ')}"`;
}

/**
 * The font list of a font ID; records the warning of a declared font that is not embedded
 * (not for an embedded font without outlines, which has nothing to draw with).
 */
export function familyFor(doc, fontId) {
  const font = fontId !== undefined ? doc.fonts.get(fontId) : undefined;
  if (!font) return '"SimSun", serif';
  if (!font.embedded && !font.noOutlines) doc.fontWarnings.add(font.name || `字体 ${font.id}`);
  return [font.family, font.name, 'SimSun'].map(quoted).join(', ') + ', serif';
}

/** Whether the font of the ID draws glyphs by ID (its cmap was made when it was loaded). */
function glyphCodesFont(doc, fontId) {
  return Boolean(fontId !== undefined && doc.fonts.get(fontId)?.glyphCodes);
}

/** The first `max` characters (code points) of a text, and whether that is all of it. */
export function leadingChars(raw, max) {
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
  return {
    ...textPlacementStyle(el),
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
  const { xs, ys } = codeLayout(code, chars, style, style.family);
  chars.forEach((ch, i) => {
    const span = svgEl('tspan', { x: round4(xs[i] / style.hscale), y: ys[i] });
    span.textContent = ch;
    text.appendChild(span);
  });
}

function placeHorizontal(text, code, chars, raw, style) {
  const { xs, ys, moves } = codeLayout(code, chars, style, style.family);
  text.setAttribute('x', xs.map((x) => round4(x / style.hscale)).join(' '));
  if (moves) text.setAttribute('y', ys.map(round4).join(' '));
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
    if (style.vertical) placeVertical(text, code, shown, style);
    else placeHorizontal(text, code, shown, shown === chars && whole ? raw : shown.join(''), style);
    g.appendChild(text);
    if (shown !== chars) g.appendChild(selectableCopy(text, chars));
  }
  return g.firstChild ? g : undefined;
}
