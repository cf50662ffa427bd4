// Clip areas of page objects as SVG clip paths: the Areas of one Clip are united, and
// several Clips intersect. Areas live in the object's boundary space (with the object's
// CTM too when TransFlag is true), further moved by their own CTM.

import { abbrToPathD, fillRule } from './path.js';
import { attr, children, deepText, first, nums } from './xml.js';
import { plain, svgEl } from './svg.js';


const matrix = (m) => (m ? ` matrix(${m.map(plain).join(' ')})` : '');

async function areaShapes(area, prefix, rc, buildText) {
  const areaTransform = `${prefix}${matrix(nums(attr(area, 'CTM'), 6))}`;
  const shapes = [];
  for (let c = area.firstElementChild; c; c = c.nextElementSibling) {
    const box = nums(attr(c, 'Boundary'), 4) || [0, 0, 0, 0];
    const own = `translate(${plain(box[0])} ${plain(box[1])})${matrix(nums(attr(c, 'CTM'), 6))}`;
    const transform = `${areaTransform} ${own}`.trim();
    if (c.localName === 'Path') {
      const d = abbrToPathD(deepText(first(c, 'AbbreviatedData')));
      if (d) shapes.push(svgEl('path', { d, transform, 'clip-rule': fillRule(attr(c, 'Rule')) }));
    } else if (c.localName === 'Text') {
      const g = buildText(c, rc, '');
      for (const t of [...(g?.children ?? [])]) {
        if (t.hasAttribute('data-text-copy')) continue; // selectable copies add nothing to a clip
        t.setAttribute('transform', transform);
        shapes.push(t);
      }
    }
  }
  return shapes;
}

/** The node wrapped in one group per clip of the object; the node itself without clips. */
export async function applyClips(node, el, rc, placed, buildText) {
  const clips = first(el, 'Clips');
  if (!clips || !node) return node;
  const withCtm = (attr(clips, 'TransFlag') || '').toLowerCase() === 'true';
  const prefix = `translate(${plain(placed.box.x)} ${plain(placed.box.y)})${withCtm ? matrix(placed.ctm) : ''}`;
  let out = node;
  for (const clip of children(clips, 'Clip')) {
    const shapes = [];
    for (const area of children(clip, 'Area')) shapes.push(...await areaShapes(area, prefix, rc, buildText));
    if (!shapes.length) continue;
    const clipPath = svgEl('clipPath', { id: rc.uid(), clipPathUnits: 'userSpaceOnUse' });
    for (const s of shapes) clipPath.appendChild(s);
    rc.defs().appendChild(clipPath);
    out = clippedGroup(out, `url(#${clipPath.id})`);
  }
  return out;
}

/** A rectangular clip path in the page's defs; yields its url(#id). */
export function rectClip(rc, x, y, width, height) {
  const clipPath = svgEl('clipPath', { id: rc.uid(), clipPathUnits: 'userSpaceOnUse' });
  clipPath.appendChild(svgEl('rect', { x, y, width, height }));
  rc.defs().appendChild(clipPath);
  return `url(#${clipPath.id})`;
}

/** The node inside a group cut by the clip. */
export function clippedGroup(node, clip) {
  const g = svgEl('g', { 'clip-path': clip });
  g.appendChild(node);
  return g;
}
