// Every real OFD document of the shared corpus opens, and every page renders at each of
// the four view rotations without a page-level failure.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { corpus, corpusSkip } from '../support/paths.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

const dir = corpus('ofd');
const files = dir ? readdirSync(dir).filter((f) => f.toLowerCase().endsWith('.ofd')).sort() : [];
let ctx;
before(async () => { if (dir) ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

test('every corpus document opens and renders every page at 0, 90, 180 and 270 degrees', { skip: corpusSkip('ofd') }, async () => {
  assert.ok(files.length > 0, 'the corpus holds OFD documents');
  const failures = [];
  for (const file of files) {
    const r = await ctx.page.evaluate(async (url) => {
      const out = { pages: 0, drawn: 0, failures: [] };
      let doc;
      try { doc = await openDoc(url); } catch (e) { out.failures.push(`open: ${e.message}`); return out; }
      out.pages = doc.pages.length;
      for (let i = 0; i < doc.pages.length; i++) {
        for (const rot of [0, 90, 180, 270]) {
          try {
            const svg = await ofd.renderPage(doc, i, rot);
            if (rot === 0) out.drawn += svg.querySelectorAll('text, path, image').length;
          } catch (e) { out.failures.push(`page ${i + 1} at ${rot}: ${e.message}`); }
        }
      }
      await ofd.releaseDocument(doc);
      return out;
    }, `/corpus/ofd/${encodeURIComponent(file)}`);
    failures.push(...r.failures.map((f) => `${file}: ${f}`));
    if (!r.failures.length && r.drawn === 0) failures.push(`${file}: nothing drawn on ${r.pages} pages`);
  }
  assert.deepEqual(failures, []);
});

const INVOICE = '发票示例.ofd';
const invoiceSkip = corpusSkip('ofd') || (files.includes(INVOICE) ? false : `${INVOICE} not in the corpus`);

test('the sample invoice draws at its own size with its template form and its seal', { skip: invoiceSkip }, async () => {
  const r = await ctx.page.evaluate(async (url) => {
    const doc = await openDoc(url);
    const svg = await ofd.renderPage(doc, 0);
    const texts = [...svg.querySelectorAll('text')].map((t) => t.textContent);
    const formLines = [...svg.querySelectorAll('path')].filter((p) => p.getAttribute('stroke') === 'rgb(156,82,35)').length;
    // The invoice's seal picture is itself an OFD, drawn as a nested drawing.
    const seal = [...svg.querySelectorAll('image, svg svg')].find((i) => i.getAttribute('x') === '90');
    const title = [...svg.querySelectorAll('text')].find((t) => t.textContent === '重庆增值税电子普通发票');
    const order = [...svg.querySelectorAll('text')].indexOf(title) < [...svg.querySelectorAll('text')].findIndex((t) => t.textContent === '科游迈利有限公司');
    await window.show(svg);
    return {
      viewBox: svg.getAttribute('viewBox'), entry: [doc.pages[0].w, doc.pages[0].h], order,
      labels: ['重庆增值税电子普通发票', '机器编号：', '发票代码：'].map((l) => texts.includes(l)),
      titleFill: title?.getAttribute('fill'), formLines,
      seal: seal && [seal.tagName, ...['x', 'y', 'width', 'height'].map((k) => seal.getAttribute(k))],
    };
  }, `/corpus/ofd/${encodeURIComponent(INVOICE)}`);
  assert.deepEqual([r.viewBox, r.entry], ['0 0 210 140', [210, 140]]);
  assert.deepEqual(r.labels, [true, true, true]);
  assert.equal(r.titleFill, 'rgb(156,82,35)');
  assert.ok(r.formLines >= 20, `form lines in their colour: ${r.formLines}`);
  assert.equal(r.order, true, 'the template is drawn under the page\'s values');
  assert.deepEqual(r.seal, ['svg', '90', '8', '30', '20']);
  // Pixels: the seal's red inside the stamp, the title's ink at its place left of the seal.
  const grid = (x0, y0, x1, y1) => { const pts = []; for (let x = x0; x <= x1; x += 1) for (let y = y0; y <= y1; y += 0.5) pts.push([x, y]); return pts; };
  const stamp = await ctx.pixelsAt(grid(91, 9, 119, 27));
  const red = stamp.filter(([R, G, B]) => R > 180 && G < 110 && B < 110).length;
  assert.ok(red > stamp.length * 0.05, `seal red: ${red} of ${stamp.length}`);
  const title = await ctx.pixelsAt(grid(70, 8, 89, 14));
  const ink = title.filter(([R, G, B]) => R < 230 && R > G && G > B).length;
  assert.ok(ink > title.length * 0.05, `title ink: ${ink} of ${title.length}`);
});

test('no embedded font that has glyph outlines is left refused anywhere in the corpus', { skip: corpusSkip('ofd') }, async () => {
  const refused = [];
  let loaded = 0;
  for (const file of files) {
    const r = await ctx.page.evaluate(async (url) => {
      let doc;
      try { doc = await openDoc(url); } catch { return { fonts: [] }; }
      // Outlines: glyf or CFF tables, or a bare CFF program (major version 1, header size 4).
      const outlined = (b) => {
        if (b[0] === 1 && b[2] === 4) return true;
        const n = (b[4] << 8) | b[5];
        const tags = Array.from({ length: n }, (_, i) => String.fromCharCode(...b.subarray(12 + 16 * i, 16 + 16 * i)));
        return tags.includes('glyf') || tags.includes('CFF ');
      };
      const fonts = [];
      for (const f of doc.fonts.values()) {
        const bytes = f.file ? await doc.zip.read(f.file).catch(() => undefined) : undefined;
        if (bytes?.length) fonts.push({ name: `${f.id} ${f.name}`, embedded: f.embedded, outlined: outlined(bytes) });
      }
      await ofd.releaseDocument(doc);
      return { fonts };
    }, `/corpus/ofd/${encodeURIComponent(file)}`);
    for (const f of r.fonts) {
      if (f.embedded) loaded++;
      else if (f.outlined) refused.push(`${file}: ${f.name}`);
    }
  }
  assert.deepEqual(refused, []);
  assert.ok(loaded > 0, 'the corpus has embedded fonts');
});
