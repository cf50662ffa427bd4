// Tiling patterns and Gouraud shadings as fills: cells repeat by their steps, mirror by
// their reflect method and sit in the object's or the page's space; meshes blend their
// vertex colours instead of painting one base colour over the whole area.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ofdFixture, pageXml, pathObject } from '../support/ofd-fixture.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => { ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

const square = (size) => `M 0 0 L ${size} 0 L ${size} ${size} L 0 ${size} C`;
// A 10 × 10 cell whose top-left 5 × 5 quarter is black; the base value is red.
const patternFill = (attrs) => `<ofd:FillColor Value="255 0 0"><ofd:Pattern Width="10" Height="10" XStep="10" YStep="10" ${attrs}><ofd:CellContent>${
  pathObject({ id: 900, boundary: '0 0 10 10', data: square(5), attrs: 'Fill="true" Stroke="false"', inner: '<ofd:FillColor Value="0 0 0"/>' })}</ofd:CellContent></ofd:Pattern></ofd:FillColor>`;

async function pixels(objects, points) {
  const url = ctx.serve(ofdFixture({ pages: [pageXml(objects)] }));
  await ctx.page.evaluate(async (url) => window.show(await ofd.renderPage(await openDoc(url), 0)), url);
  return (await ctx.pixelsAt(points)).map(([r, g, b]) => (r < 80 && g < 80 && b < 80 ? 'ink' : r > 200 && g > 200 && b > 200 ? 'white' : `${r},${g},${b}`));
}

test('tiling patterns repeat, mirror and follow RelativeTo; no base colour is painted', async () => {
  const cases = [
    // [pattern attributes, object boundary, points (page mm), expected]
    ['', '0 0 40 40', [[2, 2], [7, 7], [12, 2], [17, 2], [32, 32], [37, 37]], ['ink', 'white', 'ink', 'white', 'ink', 'white']],
    ['ReflectMethod="Row"', '0 0 40 40', [[2, 2], [12, 2], [17, 2], [22, 2], [2, 12]], ['ink', 'white', 'ink', 'ink', 'ink']],
    ['ReflectMethod="RowAndColumn"', '0 0 40 40', [[2, 12], [2, 17], [17, 17], [12, 12]], ['white', 'ink', 'ink', 'white']],
    ['CTM="2 0 0 2 0 0"', '0 0 40 40', [[8, 8], [12, 12], [22, 2], [32, 2]], ['ink', 'white', 'ink', 'white']],
    ['RelativeTo="Object"', '3 3 40 40', [[5, 5], [12, 12], [14, 14]], ['ink', 'white', 'ink']],
    ['RelativeTo="Page"', '3 3 40 40', [[5, 5], [12, 12], [14, 14], [16, 16]], ['white', 'ink', 'ink', 'white']],
  ];
  for (const [attrs, boundary, points, expected] of cases) {
    const obj = pathObject({ boundary, data: square(40), attrs: 'Fill="true" Stroke="false"', inner: patternFill(attrs) });
    assert.deepEqual(await pixels(obj, points), expected, attrs || 'plain');
  }
});

test('Gouraud meshes and lattices blend their vertex colours', async () => {
  const point = (x, y, rgb, flag = 0) => `<ofd:Point X="${x}" Y="${y}" EdgeFlag="${flag}"><ofd:Color Value="${rgb}"/></ofd:Point>`;
  const mesh = `<ofd:FillColor Value="0 0 0"><ofd:GouraudShd>${point(0, 0, '255 0 0')}${point(40, 0, '0 255 0')}${point(0, 40, '0 0 255')}${point(40, 40, '255 0 0', 1)}</ofd:GouraudShd></ofd:FillColor>`;
  const lattice = `<ofd:FillColor Value="0 0 0"><ofd:LaGouraudShd VerticesPerRow="2">${point(0, 0, '255 0 0')}${point(40, 0, '255 0 0')}${point(0, 40, '0 0 255')}${point(40, 40, '0 0 255')}</ofd:LaGouraudShd></ofd:FillColor>`;
  const objects = pathObject({ id: 1, boundary: '0 0 40 40', data: square(40), attrs: 'Fill="true" Stroke="false"', inner: mesh })
    + pathObject({ id: 2, boundary: '50 0 40 40', data: square(40), attrs: 'Fill="true" Stroke="false"', inner: lattice });
  const url = ctx.serve(ofdFixture({ pages: [pageXml(objects)] }));
  await ctx.page.evaluate(async (url) => window.show(await ofd.renderPage(await openDoc(url), 0)), url);
  const [red, green, blue, far, top, middle, bottom] = await ctx.pixelsAt([[2, 2], [37, 2], [2, 37], [37, 37], [70, 2], [70, 20], [70, 38]]);
  const near = (px, rgb) => px.slice(0, 3).every((v, i) => Math.abs(v - rgb[i]) < 50);
  assert.ok(near(red, [255, 0, 0]) && near(green, [0, 255, 0]) && near(blue, [0, 0, 255]) && near(far, [255, 0, 0]), `mesh corners ${[red, green, blue, far].join(' | ')}`);
  assert.ok(near(top, [255, 0, 0]) && near(bottom, [0, 0, 255]), `lattice ends ${top} | ${bottom}`);
  assert.ok(middle[0] > 80 && middle[2] > 80, `lattice blends in the middle ${middle}`);
});
