// Path and image objects, and the placement shared by every page object.

import { abbrToPathD, fillRule } from './path.js';
import { colorOf } from './colors.js';
import { imageURL, isOversized } from './images.js';
import { noteOversized } from './budget.js';
import { isUndecodable, watchDecoding } from './undecodable.js';
import { clippedGroup, rectClip } from './clips.js';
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

/** The stroke style of a path: its own attributes, else the inherited drawing parameters. */
export function strokeStyleOf(el, inherited = {}) {
  const own = (name) => attr(el, name) || undefined;
  const miter = num(attr(el, 'MiterLimit'), NaN);
  return {
    width: num(attr(el, 'LineWidth'), inherited.lineWidth ?? 0.353),
    cap: own('Cap')?.toLowerCase() || inherited.cap || 'butt',
    join: own('Join')?.toLowerCase() || inherited.join || 'miter',
    dash: attr(el, 'DashPattern') !== undefined ? dashArray(attr(el, 'DashPattern')) : (inherited.dash ?? undefined),
    miter: Number.isFinite(miter) && miter > 0 ? miter : inherited.miter,
  };
}

/**
 * Fill and stroke paints of an object: its own colour elements, else the inherited ones
 * where the object paints that way (text fills unless Fill="false" and strokes only with
 * Stroke="true"; paths stroke unless Stroke="false" and fill only with Fill="true").
 * An explicit Fill="false" or Stroke="false" turns that paint off whatever colours are
 * given. An object that strokes but yields no
 * stroke colour is stroked in black, the default stroke colour: text that says
 * Stroke="true", and a path below a DrawParam reference, saying Stroke="true", or
 * without a fill.
 */
export function paintsOf(el, rc, inherited = {}, kind = 'path') {
  const flag = (name) => (attr(el, name) || '').toLowerCase();
  const ownFill = first(el, 'FillColor');
  const ownStroke = first(el, 'StrokeColor');
  const fills = flag('Fill') !== 'false';
  const strokes = flag('Stroke') !== 'false';
  const inheritFill = kind === 'text' ? fills : flag('Fill') === 'true';
  const inheritStroke = kind === 'text' ? flag('Stroke') === 'true' : strokes;
  // Text that says Fill="false" is not filled at all (the searchable layer over a scan).
  const unfilled = kind === 'text' ? 'none' : undefined;
  const fill = fills ? colorOf(ownFill || (inheritFill ? inherited.fill : undefined), rc) : unfilled;
  const stroke = strokes ? colorOf(ownStroke || (inheritStroke ? inherited.stroke : undefined), rc) : undefined;
  const blackStroke = strokes && !stroke && (kind === 'text'
    ? flag('Stroke') === 'true'
    : inherited.viaDrawParam || flag('Stroke') === 'true' || !fill);
  return { fill, stroke: blackStroke ? '#000000' : stroke };
}

/** A path object as a path element, or undefined when its data is empty. */
export function buildPath(el, transform, paint = paintsOf(el), style = strokeStyleOf(el)) {
  const d = abbrToPathD(deepText(first(el, 'AbbreviatedData')));
  if (!d) return undefined;
  return svgEl('path', {
    d,
    transform,
    fill: paint.fill ?? 'none',
    stroke: paint.stroke ?? 'none',
    'stroke-width': style.width,
    'stroke-linecap': style.cap,
    'stroke-linejoin': style.join,
    'stroke-miterlimit': style.miter,
    'stroke-dasharray': style.dash,
    'fill-rule': fillRule(attr(el, 'Rule')),
  });
}

/** The transform that stretches the unit square of an image onto the page. */
export function imagePlacement({ box, ctm, transform }) {
  const identity = ctm.every((v, i) => v === IDENTITY[i]);
  return identity ? `translate(${plain(box.x)} ${plain(box.y)}) matrix(${plain(box.w)} 0 0 ${plain(box.h)} 0 0)` : transform;
}

function imageElement(url, transform) {
  const image = svgEl('image', { href: url, x: 0, y: 0, width: 1, height: 1, preserveAspectRatio: 'none', transform });
  image.setAttributeNS(XLINK_NS, 'xlink:href', url);
  return image;
}

/** Undefined, and the page noted as cut when the image was left out for its size. */
function noteLeftOut(rc, id) {
  if (isOversized(rc.doc, id) && rc.budget) noteOversized(rc);
  return undefined;
}

/**
 * A mask from the ImageMask resource over the image's unit square (a mask works in the
 * masked element's own, already transformed, space); undefined when it is not there.
 */
async function imageMask(el, rc) {
  const id = attr(el, 'ImageMask');
  if (!id || !rc.doc.images.get(id)) return undefined;
  const url = await imageURL(rc.doc, id);
  if (!url) return noteLeftOut(rc, id);
  const mask = svgEl('mask', { id: rc.uid(), maskUnits: 'userSpaceOnUse', x: 0, y: 0, width: 1, height: 1, style: 'mask-type:luminance' });
  mask.appendChild(imageElement(url));
  rc.defs().appendChild(mask);
  return `url(#${mask.id})`;
}

/** Whether the unit square under the CTM reaches outside the box's own width and height. */
function overflowsBox([a, b, c, d, e, f], box) {
  const xs = [e, a + e, c + e, a + c + e];
  const ys = [f, b + f, d + f, b + d + f];
  const eps = 1e-3;
  return Math.min(...xs) < -eps || Math.min(...ys) < -eps || Math.max(...xs) > box.w + eps || Math.max(...ys) > box.h + eps;
}

/**
 * An image object as an image element, or undefined when its resource is not there.
 * With a page context (rc.defs) an ImageMask masks it, and an image stretched by its CTM
 * is cut to its Boundary.
 */
export async function buildImage(el, rc, placed) {
  const id = attr(el, 'ResourceID');
  if (!id || !rc.doc.images.get(id) || isUndecodable(rc.doc, id)) return undefined;
  const url = await imageURL(rc.doc, id);
  if (!url) return noteLeftOut(rc, id);
  const transform = imagePlacement(placed);
  const image = imageElement(url, transform);
  watchDecoding(image, rc.doc, id);
  if (!rc.defs) return image;
  const mask = await imageMask(el, rc);
  if (mask) image.setAttribute('mask', mask);
  const { box } = placed;
  if (transform === placed.transform && box.w > 0 && box.h > 0 && overflowsBox(placed.ctm, box)) {
    return clippedGroup(image, rectClip(rc, box.x, box.y, box.w, box.h));
  }
  return image;
}
