// The presentation attributes a drawing element inherits from its ancestors, and how its
// fill and stroke paints are set up in a content stream.
import { parseColor, paintUrl } from './colors.js';
import { n } from './pdf-values.js';
import { Unsayable } from './unsayable.js';

const INHERITED = [
  'fill', 'stroke', 'stroke-width', 'stroke-linecap', 'stroke-linejoin', 'stroke-miterlimit',
  'stroke-dasharray', 'stroke-dashoffset', 'fill-rule', 'clip-rule', 'fill-opacity', 'stroke-opacity',
  'font-size', 'font-family', 'font-weight', 'font-style', 'visibility',
];

export const ROOT_STYLE = Object.freeze({ fill: 'black', stroke: 'none', 'stroke-width': '1', 'font-size': '16', 'font-family': 'serif' });

/** The style of an element: its own presentation attributes over its parent's. */
export function inheritStyle(parent, el) {
  let style = parent;
  for (const key of INHERITED) {
    const v = el.getAttribute(key);
    if (v !== null && v !== 'inherit') {
      if (style === parent) style = { ...parent };
      style[key] = v;
    }
  }
  return style;
}

const number = (v, fallback) => {
  const x = parseFloat(v);
  return Number.isFinite(x) ? x : fallback;
};

const CAP = { butt: 0, round: 1, square: 2 };
const JOIN = { miter: 0, round: 1, bevel: 2, 'miter-clip': 0, arcs: 0 };

/** A paint of the style: { color, alpha } or { gradient: element } or null for none. */
export function paintOf(style, key, root) {
  const raw = style[key];
  const id = paintUrl(raw);
  if (id) {
    const target = root.getElementById?.(id) ?? root.querySelector(`[id="${CSS.escape(id)}"]`);
    if (target && (target.localName === 'linearGradient' || target.localName === 'radialGradient')) return { gradient: target };
    throw new Unsayable(target ? `<${target.localName}> 填充` : '缺失的填充');
  }
  const color = parseColor(raw);
  if (!color) return null;
  const opacity = number(style[`${key}-opacity`], 1);
  return { rgb: color.rgb, alpha: color.alpha * Math.min(Math.max(opacity, 0), 1) };
}

/** Line width, caps, joins, miter limit and dashes of the style. */
export function strokeStateOps(style) {
  const ops = [`${n(number(style['stroke-width'], 1))} w`];
  const cap = CAP[style['stroke-linecap']];
  if (cap) ops.push(`${cap} J`);
  const join = JOIN[style['stroke-linejoin']];
  if (join) ops.push(`${join} j`);
  const miter = number(style['stroke-miterlimit'], 4);
  ops.push(`${n(Math.max(miter, 1))} M`);
  const dashes = String(style['stroke-dasharray'] ?? 'none').trim();
  if (dashes && dashes !== 'none') {
    const values = dashes.split(/[\s,]+/).map(Number);
    if (values.every((v) => Number.isFinite(v) && v >= 0) && values.some((v) => v > 0)) {
      const list = values.length % 2 ? [...values, ...values] : values;
      ops.push(`[${list.map(n).join(' ')}] ${n(number(style['stroke-dashoffset'], 0))} d`);
    }
  }
  return ops;
}

export function strokeWidthOf(style) {
  return number(style['stroke-width'], 1);
}

export const rgbOps = (rgb, op) => `${rgb.map(n).join(' ')} ${op}`;
