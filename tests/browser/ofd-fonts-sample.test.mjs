// Our own documents in the real engine: the sample document and a generated one open with
// their embedded font accepted, every page draws at every rotation, and the shared image
// is one object URL.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { makeSampleOfd } from '../../tools/make-sample-ofd.mjs';
import { generateOfd } from '../../tools/gen-ofd.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => { ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

/** Opens a package and draws every page at 0, 90, 180 and 270 degrees. */
const openAndDraw = (bytes) => ctx.page.evaluate(async (url) => {
  const d = await window.openDoc(url);
  const hrefs = new Set();
  let drawn = 0;
  for (let i = 0; i < d.pages.length; i++) {
    for (const rot of [0, 90, 180, 270]) {
      const svg = await window.ofd.renderPage(d, i, rot);
      if (svg.querySelector('text')) drawn++;
      for (const img of svg.querySelectorAll('image')) hrefs.add(img.getAttribute('href'));
    }
  }
  const titles = (nodes) => nodes.map((n) => [n.title, n.page, titles(n.children)]);
  return {
    size: [d.pageW, d.pageH], pages: d.pages.length, drawn, hrefs: hrefs.size, title: d.docInfo.title,
    fonts: [...d.fonts.values()].map((f) => [f.id, f.embedded]), warnings: [...d.fontWarnings], outline: titles(await window.ofd.readOutline(d)),
  };
}, ctx.serve(bytes));

test('the sample document opens with its font embedded and draws every page', async () => {
  const r = await openAndDraw(makeSampleOfd());
  assert.deepEqual(r, {
    size: [210, 297], pages: 2, drawn: 8, hrefs: 1, title: 'Lumvo 示例文档',
    fonts: [['3', true]], warnings: [],
    outline: [
      ['第一章 致用户的信', 0, [['1.1 费用清单', 0, []]]],
      ['第二章 图形与图片', 1, [['2.1 曲线与圆弧', 1, []], ['2.2 图片', 1, []]]],
    ],
  });
  assert.deepEqual(ctx.logs.filter((l) => /失败/.test(l.text)), []);
});

test('a generated document opens and draws every page with one image URL', async () => {
  const r = await openAndDraw(generateOfd(20, { method: 0 }));
  assert.equal(r.pages, 20);
  assert.equal(r.drawn, 80);
  assert.equal(r.hrefs, 1);
  assert.deepEqual(r.fonts, [['3', true], ['4', false]]);
  assert.deepEqual(r.outline, [['第 1 页起', 0, []]]);
});
