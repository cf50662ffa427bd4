// Axial and radial shadings of OFD colours as SVG gradients in the object's own space.

import { attr, collect, first, num, nums } from './xml.js';
import { svgEl } from './svg.js';

const SPREAD = { Repeat: 'repeat', Reflect: 'reflect' };

function stops(shading, rc, colorOf) {
  const segments = collect(shading, 'Segment');
  return segments.map((seg, i) => {
    const pos = num(attr(seg, 'Position'), segments.length > 1 ? i / (segments.length - 1) : 0);
    const color = colorOf(first(seg, 'Color'), rc) || '#000000';
    return svgEl('stop', { offset: Math.min(Math.max(pos, 0), 1), 'stop-color': color });
  });
}

/** Adds the gradient of an AxialShd or RadialShd element to the page's defs; yields url(#id). */
export function shadingPaint(shading, rc, colorOf) {
  const [x1, y1] = nums(attr(shading, 'StartPoint'), 2) || [0, 0];
  const [x2, y2] = nums(attr(shading, 'EndPoint'), 2) || [0, 0];
  const id = rc.uid();
  const common = { id, gradientUnits: 'userSpaceOnUse', spreadMethod: SPREAD[attr(shading, 'MapType')] };
  const gradient = shading.localName === 'AxialShd'
    ? svgEl('linearGradient', { ...common, x1, y1, x2, y2 })
    : svgEl('radialGradient', { ...common, fx: x1, fy: y1, fr: Math.max(num(attr(shading, 'StartRadius'), 0), 0), cx: x2, cy: y2, r: Math.max(num(attr(shading, 'EndRadius'), 0), 0) });
  for (const stop of stops(shading, rc, colorOf)) gradient.appendChild(stop);
  rc.defs().appendChild(gradient);
  return `url(#${id})`;
}

