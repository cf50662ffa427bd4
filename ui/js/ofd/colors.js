// Colours of OFD fill and stroke colour elements as SVG paint values.

import { attr } from './xml.js';
import { plain } from './svg.js';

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
    const alpha = pieces.length >= 4 ? a / 255 : 1;
    return alpha >= 1
      ? `rgb(${plain(r)},${plain(g)},${plain(b)})`
      : `rgba(${plain(r)},${plain(g)},${plain(b)},${alpha.toFixed(3)})`;
  }
  if (HEX.test(trimmed)) return trimmed.startsWith('#') ? trimmed : `#${trimmed}`;
  return undefined;
}

/** The paint of a FillColor or StrokeColor element, or undefined. */
export function colorOf(el) {
  return colorValue(attr(el, 'Value'));
}
