// Walks page content (layers, page blocks, composite objects) in painting order and builds
// each object with the drawing parameters it inherits.

import { breathe, expandingUnit, takeObject } from './budget.js';
import { applyClips } from './clips.js';
import { inheritDrawParam } from './drawparams.js';
import { baseTransform, buildImage, buildPath, paintsOf, strokeStyleOf } from './objects.js';
import { buildText } from './text.js';
import { attr, first, num, nums } from './xml.js';
import { plain, svgEl } from './svg.js';
import { isAbort } from '../engine/interface.js';

export const OBJECT_KINDS = new Set(['TextObject', 'PathObject', 'ImageObject', 'CompositeObject']);
// Elements whose children are never page content.
export const NOT_CONTENT = new Set(['Template', 'Area', 'Actions', 'PageRes', 'Clips', 'Parameters']);

function objectAlpha(node, el) {
  const alpha = attr(el, 'Alpha');
  if (alpha === undefined || !node) return node;
  const a = Math.min(Math.max(num(alpha, 255), 0), 255) / 255;
  if (a < 1) node.setAttribute('opacity', a.toFixed(3));
  return node;
}

async function buildComposite(el, rc, placed, inherited) {
  const id = attr(el, 'ResourceID');
  const unit = rc.doc.resources?.units.get(id);
  if (!unit) throw new Error(`复合对象资源不存在：${id}`);
  const g = svgEl('g', { transform: placed.transform });
  await expandingUnit(rc, id, () => drawChildren(first(unit, 'Content'), rc, g, inheritDrawParam(unit, rc, inherited)));
  return g.firstChild ? g : undefined;
}

async function objectNode(el, rc, inherited) {
  const params = inheritDrawParam(el, rc, inherited);
  const placed = baseTransform(el);
  rc.placed = placed; // for paints relative to the page, read while the paints are made
  switch (el.localName) {
    case 'TextObject': return buildText(el, rc, placed.transform, paintsOf(el, rc, params, 'text'));
    case 'PathObject': return buildPath(el, placed.transform, paintsOf(el, rc, params, 'path'), strokeStyleOf(el, params));
    case 'ImageObject': return buildImage(el, rc, placed);
    default: return buildComposite(el, rc, placed, params);
  }
}

/** Whether the object says Visible="false": it is then not drawn at all. */
export function hidden(el) {
  return String(attr(el, 'Visible') ?? '').trim().toLowerCase() === 'false';
}

/** One object's node, or undefined; a failure is logged and skips only this object (a cancel stops the page). */
export async function buildObject(el, rc, inherited = {}) {
  if (hidden(el)) return undefined;
  try {
    const node = objectAlpha(await objectNode(el, rc, inherited), el);
    return await applyClips(node, el, rc, baseTransform(el), buildText);
  } catch (err) {
    if (isAbort(err)) throw err;
    console.error('对象渲染失败', el.localName, String(err?.message ?? err));
    return undefined;
  }
}

/**
 * Draws the objects below an element, in document order, into the parent node, as far as
 * the page's budget allows.
 */
export async function drawChildren(el, rc, parent, inherited = {}) {
  for (let c = el?.firstElementChild; c; c = c.nextElementSibling) {
    if (OBJECT_KINDS.has(c.localName)) {
      if (!takeObject(rc)) return;
      await breathe(rc);
      const node = await buildObject(c, rc, inherited);
      if (node) parent.appendChild(node);
    } else if (!NOT_CONTENT.has(c.localName)) {
      const ctm = nums(attr(c, 'CTM'), 6);
      let target = parent;
      if (ctm) {
        target = svgEl('g', { transform: `matrix(${ctm.map(plain).join(' ')})` });
        parent.appendChild(target);
      }
      await drawChildren(c, rc, target, inheritDrawParam(c, rc, inherited));
    }
  }
}
