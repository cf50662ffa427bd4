// Gouraud shadings (GouraudShd: a free triangle mesh; LaGouraudShd: a lattice) as an SVG
// pattern: every triangle is cut into smaller ones, each filled with the colour that the
// vertex colours give at its centre, over the BackColor when there is one.

import { attr, children, first, num } from './xml.js';
import { round4, svgEl } from './svg.js';

const SUBDIVISIONS = 6;

/** [r, g, b, a] of a paint text "rgb(…)", "rgba(…)" or "#rrggbb"; undefined otherwise. */
export function rgbaOf(paint) {
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})?$/i.exec(paint ?? '');
  if (hex) return [...hex.slice(1, 4).map((h) => parseInt(h, 16)), hex[4] ? parseInt(hex[4], 16) / 255 : 1];
  const m = /^rgba?\(([^,]+),([^,]+),([^,)]+)(?:,([^)]+))?\)$/.exec(paint ?? '');
  return m ? [Number(m[1]), Number(m[2]), Number(m[3]), m[4] === undefined ? 1 : Number(m[4])] : undefined;
}

function vertices(shading, rc, colorOf) {
  return children(shading, 'Point').map((p) => ({
    x: num(attr(p, 'X'), 0), y: num(attr(p, 'Y'), 0), flag: num(attr(p, 'EdgeFlag'), 0),
    color: rgbaOf(colorOf(first(p, 'Color'), rc)) ?? [0, 0, 0, 1],
  }));
}

/** Triangles of a free mesh: EdgeFlag 0 starts a new one, 1 and 2 go on from the last. */
function meshTriangles(points) {
  const out = [];
  let last = null;
  for (let i = 0; i < points.length;) {
    const p = points[i];
    if (!last || p.flag === 0 || (p.flag !== 1 && p.flag !== 2)) {
      if (i + 3 > points.length) break;
      last = [points[i], points[i + 1], points[i + 2]];
      i += 3;
    } else {
      last = p.flag === 1 ? [last[1], last[2], p] : [last[0], last[2], p];
      i += 1;
    }
    out.push(last);
  }
  return out;
}

/** Triangles of a lattice of rows of `perRow` points: two per cell. */
function latticeTriangles(points, perRow) {
  const out = [];
  if (!(perRow >= 2)) return out;
  const rows = Math.floor(points.length / perRow);
  for (let r = 0; r + 1 < rows; r++) {
    for (let c = 0; c + 1 < perRow; c++) {
      const at = (rr, cc) => points[rr * perRow + cc];
      out.push([at(r, c), at(r, c + 1), at(r + 1, c)], [at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)]);
    }
  }
  return out;
}

const mix = (a, b, c, u, v, w) => ({
  x: a.x * u + b.x * v + c.x * w,
  y: a.y * u + b.y * v + c.y * w,
  color: a.color.map((k, i) => k * u + b.color[i] * v + c.color[i] * w),
});

function colorText([r, g, b, a]) {
  const c = [r, g, b].map((k) => Math.round(Math.min(Math.max(k, 0), 255)));
  return a >= 1 ? `rgb(${c.join(',')})` : `rgba(${c.join(',')},${Math.max(0, a).toFixed(3)})`;
}

/** The small triangles of one triangle, each as [p, q, r, colour at its centre]. */
function subdivide([a, b, c], n = SUBDIVISIONS) {
  const at = (i, j) => mix(a, b, c, 1 - (i + j) / n, i / n, j / n);
  const out = [];
  for (let i = 0; i < n; i++) {
    for (let j = 0; i + j < n; j++) {
      const tri = [at(i, j), at(i + 1, j), at(i, j + 1)];
      out.push(tri);
      if (i + j + 2 <= n) out.push([at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)]);
    }
  }
  return out.map(([p, q, r]) => [p, q, r, colorText(mix(p, q, r, 1 / 3, 1 / 3, 1 / 3).color)]);
}

/** Adds the pattern of a GouraudShd or LaGouraudShd element to the page's defs; yields url(#id). */
export function gouraudPaint(shading, rc, colorOf) {
  const points = vertices(shading, rc, colorOf);
  const triangles = shading.localName === 'LaGouraudShd'
    ? latticeTriangles(points, num(attr(shading, 'VerticesPerRow'), 0))
    : meshTriangles(points);
  const back = colorOf(first(shading, 'BackColor'), rc);
  if (!triangles.length) return back;
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  const [x, y] = [Math.min(...xs), Math.min(...ys)];
  const [w, h] = [Math.max(...xs) - x, Math.max(...ys) - y];
  if (!(w > 0) || !(h > 0)) return back;
  const id = rc.uid();
  const pattern = svgEl('pattern', { id, patternUnits: 'userSpaceOnUse', x, y, width: w, height: h });
  if (back) pattern.appendChild(svgEl('rect', { x, y, width: w, height: h, fill: back }));
  // A hairline of the same colour closes the seams that anti-aliasing leaves between pieces.
  const seam = round4(Math.hypot(w, h) / 800);
  for (const [p, q, r, color] of triangles.flatMap((t) => subdivide(t))) {
    const d = `M${round4(p.x)} ${round4(p.y)}L${round4(q.x)} ${round4(q.y)}L${round4(r.x)} ${round4(r.y)}Z`;
    pattern.appendChild(svgEl('path', { d, fill: color, stroke: color, 'stroke-width': seam }));
  }
  rc.defs().appendChild(pattern);
  return `url(#${id})`;
}
