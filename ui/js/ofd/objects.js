// Path and image objects, and the placement shared by every page object.

import { abbrToPathD } from './path.js';
import { colorOf } from './colors.js';
import { imageURL } from './images.js';
import { attr, deepText, first, num, nums, parseBox } from './xml.js';
import { plain, svgEl, XLINK_NS } from './svg.js';

const IDENTITY = [1, 0, 0, 1, 0, 0];

/** The object's box and CTM, and the transform that places its own space on the page. */
export function baseTransform(el) {
  const box = parseBox(attr(el, 'Boundary')) || { x: 0, y: 0, w: 0, h: 0 };
  const ctm = nums(attr(el, 'CTM'), 6) || IDENTITY;
  return { box, ctm, transform: `translate(${plain(box.x)} ${plain(box.y)}) matrix(${ctm.map(plain).join(' ')})` };
}

/** Dash array text, or undefined for a solid line. */
export function dashArray(pattern) {
  if (pattern === undefined || pattern === null) return undefined;
  const trimmed = String(pattern).trim();
  if (!trimmed || /^0(?:\s+0)*$/.test(trimmed)) return undefined;
  const values = trimmed.split(/\s+/).map((t) => num(t, NaN));
  return values.every(Number.isFinite) ? values.map(plain).join(' ') : undefined;
}

/** The stroke style of a path: explicit attributes of the object. */
export function strokeStyleOf(el) {
  return {
    width: num(attr(el, 'LineWidth'), 0.353),
    cap: (attr(el, 'Cap') || '').toLowerCase() || 'butt',
    join: (attr(el, 'Join') || '').toLowerCase() || 'miter',
    dash: dashArray(attr(el, 'DashPattern')),
  };
}

/** A path object as a path element, or undefined when its data is empty. */
export function buildPath(el, transform, paint = { fill: colorOf(first(el, 'FillColor')), stroke: colorOf(first(el, 'StrokeColor')) }, style = strokeStyleOf(el)) {
  const d = abbrToPathD(deepText(first(el, 'AbbreviatedData')));
  if (!d) return undefined;
  return svgEl('path', {
    d,
    transform,
    fill: paint.fill ?? 'none',
    stroke: paint.stroke ?? (paint.fill ? 'none' : '#000000'),
    'stroke-width': style.width,
    'stroke-linecap': style.cap,
    'stroke-linejoin': style.join,
    'stroke-miterlimit': style.miter,
    'stroke-dasharray': style.dash,
    'fill-rule': 'nonzero',
  });
}

/** The transform that stretches the unit square of an image onto the page. */
export function imagePlacement({ box, ctm, transform }) {
  const identity = ctm.every((v, i) => v === IDENTITY[i]);
  return identity ? `translate(${plain(box.x)} ${plain(box.y)}) matrix(${plain(box.w)} 0 0 ${plain(box.h)} 0 0)` : transform;
}

/** An image object as an image element, or undefined when its resource is not there. */
export async function buildImage(el, rc, placed) {
  const id = attr(el, 'ResourceID');
  if (!id || !rc.doc.images.get(id)) return undefined;
  const url = await imageURL(rc.doc, id);
  if (!url) return undefined;
  const image = svgEl('image', { href: url, x: 0, y: 0, width: 1, height: 1, preserveAspectRatio: 'none', transform: imagePlacement(placed) });
  image.setAttributeNS(XLINK_NS, 'xlink:href', url);
  return image;
}
