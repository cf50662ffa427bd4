// Page layout arithmetic: rows, tops, the page at an offset, and the size columns.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { computeLayout, findPageAt, pageRows, rowHeightMM, rowWidthMM, sizeColumns, turnedColumns } from '../../../ui/js/app/viewer/geometry.js';

const A4 = { w: 210, h: 297 };
const LAND = { w: 297, h: 210 };

test('rows pair pages in spread view, a lone last page alone', () => {
  assert.deepEqual(pageRows(5, true), [[0, 1], [2, 3], [4]]);
  assert.deepEqual(pageRows(3, false), [[0], [1], [2]]);
  assert.deepEqual(pageRows(0, true), []);
});

const columns = (sizes) => sizeColumns(sizes.length, (i) => sizes[i]);
const layout = (sizes, opts) => computeLayout(columns(sizes), opts);

test('tops: 30 px top space, 28 px between pages, 30 px between spread rows', async (t) => {
  const opts = { zoom: 1, mm2px: 1 };
  await t.test('single view', () => {
    assert.deepEqual([...layout([A4, LAND, A4], { ...opts, spread: false }).tops], [30, 30 + 297 + 28, 30 + 297 + 28 + 210 + 28]);
  });
  await t.test('spread view: the row is as tall as its taller page', () => {
    const { tops, rowHeights, width, height } = layout([LAND, A4, A4, A4, LAND], { ...opts, spread: true });
    assert.deepEqual([...tops], [30, 30, 30 + 297 + 30, 30 + 297 + 30, 30 + 2 * (297 + 30)]);
    assert.deepEqual([...rowHeights], [297, 297, 297, 297, 210]);
    assert.equal(width, 297 + 18 + 210 + 2 * 16, 'the widest row with its gap and the sides');
    assert.equal(height, 30 + 2 * (297 + 30) + 210 + 72);
  });
  await t.test('sizes scale with zoom and the pixel factor', () => {
    const { widths, tops } = layout([A4, A4], { zoom: 2, mm2px: 96 / 25.4, spread: false });
    assert.ok(Math.abs(widths[0] - 210 * 2 * 96 / 25.4) < 1e-9);
    assert.ok(Math.abs(tops[1] - (30 + 297 * 2 * 96 / 25.4 + 28)) < 1e-9);
  });
  await t.test('no pages', () => {
    assert.deepEqual({ ...layout([], { ...opts, spread: true }), tops: undefined }, { widths: new Float64Array(0), heights: new Float64Array(0), rowHeights: new Float64Array(0), tops: undefined, height: 30 + 72, width: 32 });
  });
});

test('turned pages lie on their side; the widest row and tallest page follow', () => {
  const sizes = columns([A4, A4, A4]);
  const turned = turnedColumns(sizes, [1]);
  assert.deepEqual([...turned.w], [210, 297, 210]);
  assert.deepEqual([...turned.h], [297, 210, 297]);
  assert.deepEqual([...sizes.w], [210, 210, 210], 'the unturned sizes stay');
  assert.equal(turnedColumns(sizes, []), sizes);
  assert.equal(rowWidthMM(turned, true), 210 + 297);
  assert.equal(rowWidthMM(turned, false), 297);
  assert.equal(rowHeightMM(turned), 297);
  assert.deepEqual([rowWidthMM(columns([]), true), rowHeightMM(columns([]))], [210, 297]);
});

test('the page at an offset', async (t) => {
  const tops = [30, 355, 680, 1005];
  const cases = [
    ['above the first page', 0, false, 0],
    ['exactly at a top', 355, false, 1],
    ['just before a top', 354.9, false, 0],
    ['beyond the last top', 99999, false, 3],
    ['spread lowers odd results', 400, true, 0],
    ['spread keeps even results', 700, true, 2],
  ];
  for (const [name, offset, spread, page] of cases) await t.test(name, () => assert.equal(findPageAt(tops, offset, spread), page));
  await t.test('no pages', () => assert.equal(findPageAt([], 10, false), 0));
  await t.test('spread tops share rows', () => assert.equal(findPageAt([30, 30, 400, 400, 800], 500, true), 2));
});
