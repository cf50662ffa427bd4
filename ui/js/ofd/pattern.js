// Tiling patterns of OFD colours as SVG patterns: a cell of page content (CellContent),
// Width × Height, repeated every XStep × YStep, mirrored in alternate columns, rows or
// both (ReflectMethod), placed by its CTM in the object's space or the page's (RelativeTo).

import { IDENTITY, invert, multiply, objectMatrix } from './matrix.js';
import { attr, first, num, nums } from './xml.js';
import { plain, svgEl } from './svg.js';

// Mirrored copies of the cell in a tile of two cells across, down, or both.
const REFLECT = {
  Row: [[1, 0, 2, 1]],
  Column: [[0, 1, 1, 2]],
  RowAndColumn: [[1, 0, 2, 1], [0, 1, 1, 2], [1, 1, 2, 2]],
};

/** A mirrored copy of the cell: [across, down] flip it into the second column, row or both. */
function reflected(cell, [across, down], w, h) {
  const g = svgEl('g', { transform: `translate(${plain(across ? 2 * w : 0)} ${plain(down ? 2 * h : 0)}) scale(${across ? -1 : 1} ${down ? -1 : 1})` });
  g.appendChild(cell.cloneNode(true));
  return g;
}

const MAX_PATTERN_DEPTH = 4;

/**
 * Adds the SVG pattern of a Pattern element to the page's defs and yields url(#id); the
 * cell's content is drawn into it when the page's pending work is awaited. `rc.placed` is
 * the painted object's placement, which a pattern relative to the page undoes.
 */
export function patternPaint(pattern, rc) {
  const cellW = num(attr(pattern, 'Width') ?? attr(pattern, 'CellWidth'), 0);
  const cellH = num(attr(pattern, 'Height') ?? attr(pattern, 'CellHeight'), 0);
  if (!(cellW > 0) || !(cellH > 0) || (rc.patternDepth ?? 0) >= MAX_PATTERN_DEPTH) return undefined;
  const stepX = num(attr(pattern, 'XStep'), cellW) || cellW;
  const stepY = num(attr(pattern, 'YStep'), cellH) || cellH;
  const reflect = REFLECT[attr(pattern, 'ReflectMethod')] ?? [];
  const wide = reflect.some((r) => r[2] === 2) ? 2 : 1;
  const tall = reflect.some((r) => r[3] === 2) ? 2 : 1;
  let matrix = nums(attr(pattern, 'CTM'), 6) || IDENTITY;
  if ((attr(pattern, 'RelativeTo') || '').toLowerCase() === 'page') matrix = multiply(invert(objectMatrix(rc.placed)), matrix);
  const id = rc.uid();
  const el = svgEl('pattern', {
    id, patternUnits: 'userSpaceOnUse', x: 0, y: 0, width: stepX * wide, height: stepY * tall,
    patternTransform: `matrix(${matrix.map(plain).join(' ')})`,
  });
  rc.defs().appendChild(el);
  const cell = svgEl('svg', { x: 0, y: 0, width: cellW, height: cellH, viewBox: `0 0 ${plain(cellW)} ${plain(cellH)}`, overflow: 'hidden' });
  el.appendChild(cell);
  rc.pending ??= [];
  rc.pending.push(drawCell(first(pattern, 'CellContent'), rc, cell).then(() => {
    for (const r of reflect) el.appendChild(reflected(cell, r, stepX, stepY));
  }));
  return `url(#${id})`;
}

async function drawCell(content, rc, cell) {
  if (!content) return;
  const { drawChildren } = await import('./content.js');
  rc.patternDepth = (rc.patternDepth ?? 0) + 1;
  try {
    await drawChildren(content, rc, cell);
  } finally {
    rc.patternDepth -= 1;
  }
}
