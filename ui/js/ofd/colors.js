// Colours of OFD colour elements as SVG paint values: plain RGB values, colour spaces
// (RGB, Gray, CMYK with their bits per component), indexed colours, the colour's alpha,
// axial or radial shadings as gradients, Gouraud shadings and tiling patterns.

import { attr, collect, first, num } from './xml.js';
import { plain } from './svg.js';
import { shadingPaint } from './shading.js';
import { gouraudPaint, rgbaOf } from './gouraud.js';
import { patternPaint } from './pattern.js';

const NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;
const HEX = /^#?[0-9A-Fa-f]{6,8}$/;

/** "rgb(…)", "rgba(…)" or "#RRGGBB" from a components text; undefined when unreadable. */
export function colorValue(value) {
  if (value === undefined || value === null) return undefined;
  const trimmed = String(value).trim();
  if (!trimmed) return undefined;
  const pieces = trimmed.split(/\s+/);
  if (pieces.length >= 3 && pieces.every((p) => NUMBER.test(p) && Number.isFinite(Number(p)))) {
    const [r, g, b, a] = pieces.map(Number);
    return rgbText(r, g, b, pieces.length >= 4 ? a / 255 : 1);
  }
  if (HEX.test(trimmed)) return trimmed.startsWith('#') ? trimmed : `#${trimmed}`;
  return undefined;
}

function rgbText(r, g, b, alpha) {
  return alpha >= 1
    ? `rgb(${plain(r)},${plain(g)},${plain(b)})`
    : `rgba(${plain(r)},${plain(g)},${plain(b)},${Math.max(0, alpha).toFixed(3)})`;
}

/** Components of a colour value: decimal numbers or "#hh" hexadecimal ones. */
function components(value) {
  const out = [];
  for (const piece of String(value ?? '').trim().split(/\s+/)) {
    const v = piece.startsWith('#') ? parseInt(piece.slice(1), 16) : (NUMBER.test(piece) ? Number(piece) : NaN);
    if (!Number.isFinite(v)) return undefined;
    out.push(v);
  }
  return out.length ? out : undefined;
}

/** [r, g, b] in 0–255 for components in a colour space element. */
export function spaceToRgb(values, space) {
  const bits = num(attr(space, 'BitsPerComponent'), 8);
  const max = 2 ** Math.min(Math.max(Math.round(bits), 1), 16) - 1;
  const unit = (v) => Math.min(Math.max(v / max, 0), 1);
  const type = (attr(space, 'Type') || 'RGB').toUpperCase();
  const round = (v) => Math.round(v * 255);
  if (type === 'GRAY') return values.length >= 1 ? Array(3).fill(round(unit(values[0]))) : undefined;
  if (type === 'CMYK') {
    if (values.length < 4) return undefined;
    const [c, m, y, k] = values.map(unit);
    return [c, m, y].map((v) => round((1 - v) * (1 - k)));
  }
  if (values.length < 3) return undefined;
  return max === 255 ? values.slice(0, 3) : values.slice(0, 3).map((v) => round(unit(v)));
}

function paletteValue(space, index) {
  const cvs = collect(first(space, 'Palette'), 'CV');
  const i = num(index, NaN);
  return Number.isInteger(i) && cvs[i] ? cvs[i].textContent : undefined;
}

function withAlpha(paint, alpha) {
  if (!paint || alpha >= 1) return paint;
  const rgba = rgbaOf(paint);
  return rgba ? rgbText(rgba[0], rgba[1], rgba[2], alpha * rgba[3]) : paint;
}

/**
 * The paint of a colour element (FillColor, StrokeColor, a DrawParam's colours, a
 * shading segment's Color), or undefined. Without a colour space, index or alpha of its
 * own the value is read as RGB with an optional fourth alpha component.
 */
export function colorOf(el, rc) {
  if (!el) return undefined;
  const shading = rc && (first(el, 'AxialShd') || first(el, 'RadialShd'));
  if (shading) return shadingPaint(shading, rc, colorOf);
  const mesh = rc?.defs && (first(el, 'GouraudShd') || first(el, 'LaGouraudShd'));
  const pattern = rc?.defs && first(el, 'Pattern');
  const drawn = (mesh && gouraudPaint(mesh, rc, colorOf)) || (pattern && patternPaint(pattern, rc));
  if (drawn) return drawn; // else the colour's own value, as for a broken shading
  const spaceId = attr(el, 'ColorSpace');
  const space = spaceId !== undefined ? rc?.doc.resources?.colorSpaces.get(spaceId) : undefined;
  const alphaAttr = attr(el, 'Alpha');
  const alpha = alphaAttr === undefined ? 1 : Math.min(Math.max(num(alphaAttr, 255), 0), 255) / 255;
  let value = attr(el, 'Value');
  if (space && attr(el, 'Index') !== undefined && !value) value = paletteValue(space, attr(el, 'Index'));
  if (!space) return withAlpha(colorValue(value), alpha);
  const values = components(value);
  const rgb = values && spaceToRgb(values, space);
  return rgb ? rgbText(...rgb, alpha) : undefined;
}
