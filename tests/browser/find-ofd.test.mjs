// Positioned page text of OFD pages and find over it, in Chromium: a generated document
// with known runs (a number split over two objects, full-width forms, vertical text, a
// turned CTM, HScale, "g" gaps, templates and annotations) and the corpus.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { NS, ofdFixture, pageXml, textObject } from '../support/ofd-fixture.mjs';
import { corpus } from '../support/paths.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => {
  ctx = await openOfdBrowser();
  await ctx.page.evaluate(async () => {
    const { createFindController } = await import('/ui/js/find/controller.js');
    // Every query's count over the whole document, one search after another.
    window.countAll = async (doc, queries) => {
      const finder = createFindController({ pageCount: doc.pages.length, pageText: (i, o) => ofd.ofdPageText(doc, i, o) });
      const out = {};
      for (const [query, caseSensitive] of queries) {
        await new Promise((resolve) => {
          const off = finder.on(() => { if (finder.state().done) { off(); resolve(); } });
          finder.search(query, { caseSensitive });
          if (finder.state().done) { off(); resolve(); }
        });
        out[`${query}${caseSensitive ? ' (Aa)' : ''}`] = finder.state().total;
      }
      return out;
    };
  });
});
after(async () => { await ctx?.close(); });

const code = (x, y, text, extra = '') => `<ofd:TextCode X="${x}" Y="${y}" ${extra}>${text}</ofd:TextCode>`;
const text = (id, boundary, inner, attrs = '') => `<ofd:TextObject ID="${id}" Boundary="${boundary}" Size="5" ${attrs}>${inner}</ofd:TextObject>`;
const templateFile = (objects) => `<?xml version="1.0"?><ofd:Page xmlns:ofd="${NS}"><ofd:Content><ofd:Layer>${objects}</ofd:Layer></ofd:Content></ofd:Page>`;

/** The document of known runs: page 1 holds most cases, page 2 the same number once more. */
function knownRuns() {
  const page1 = [
    text(1, '10 10 100 10', code(0, 5, '发票号码：12345', 'DeltaX="g 8 5"')),
    text(2, '58 10 40 10', code(0, 5, '678', 'DeltaX="5 5"')),
    text(3, '10 30 100 10', code(0, 5, '金额１２３．５０ ＡＢＣ　合计')),
    text(4, '150 40 10 60', code(0, 5, '竖排文字', 'DeltaY="g 3 6"'), 'CharDirection="1"'),
    text(5, '100 120 40 40', code(0, 5, '旋转文字'), 'CTM="0 1 -1 0 20 0"'),
    text(6, '10 200 100 10', code(0, 5, 'Narrow', 'DeltaX="g 5 4"'), 'HScale="0.5"'),
    text(7, '10 220 100 10', code(0, 5, 'that here'), ''),
    text(8, '10 240 100 10', code(0, 5, '隐藏'), 'Visible="false"'),
  ].join('');
  const page2 = text(9, '10 10 100 10', code(0, 5, '12345678 abc'));
  return ofdFixture({
    commonExtra: '<ofd:TemplatePage ID="20" BaseLoc="Tpls/T0.xml"/>',
    pages: [pageXml(page1, { templates: '<ofd:Template TemplateID="20"/>' }), pageXml(page2)],
    rootExtra: '<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>',
    files: {
      'Doc_0/Tpls/T0.xml': templateFile(text(30, '10 270 100 10', code(0, 5, '模板文字'))),
      'Doc_0/Annots/Annotations.xml': `<ofd:Annotations xmlns:ofd="${NS}"><ofd:Page PageID="2"><ofd:FileLoc>P1/A.xml</ofd:FileLoc></ofd:Page></ofd:Annotations>`,
      'Doc_0/Annots/P1/A.xml': `<ofd:PageAnnot xmlns:ofd="${NS}"><ofd:Annot ID="40" Type="Stamp"><ofd:Appearance Boundary="100 100 50 20">${text(41, '0 0 50 20', code(0, 5, '注释文字'))}</ofd:Appearance></ofd:Annot><ofd:Annot ID="42" Type="Stamp" Visible="false"><ofd:Appearance Boundary="0 0 50 20">${text(43, '0 0 50 20', code(0, 5, '看不见'))}</ofd:Appearance></ofd:Annot></ofd:PageAnnot>`,
    },
  });
}

test('find counts over split runs, full-width forms, vertical, turned and narrowed text', async () => {
  const url = ctx.serve(knownRuns());
  const counts = await ctx.page.evaluate(async ({ url, queries }) => countAll(await openDoc(url), queries), {
    url,
    queries: [
      ['12345678', false], ['号码:12345678', false], ['123.50', false], ['１２３', false], ['abc', false], ['abc', true], ['ABC', true],
      ['竖排文字', false], ['旋转文字', false], ['narrow', false], ['Narrow', true], ['the', false], ['that here', false],
      ['模板文字', false], ['注释文字', false], ['隐藏', false], ['看不见', false], ['金额 123', false], ['  ', false],
    ],
  });
  assert.deepEqual(counts, {
    12345678: 2, '号码:12345678': 1, '123.50': 1, '１２３': 3, abc: 2, 'abc (Aa)': 1, 'ABC (Aa)': 1,
    竖排文字: 1, 旋转文字: 1, narrow: 1, 'Narrow (Aa)': 1, the: 0, 'that here': 1,
    模板文字: 1, 注释文字: 1, 隐藏: 0, 看不见: 0, '金额 123': 1, '  ': 0,
  });
});

test('character boxes follow X/Y, the gaps, CharDirection, the CTM, HScale and the annotation frame', async () => {
  const url = ctx.serve(knownRuns());
  const r = await ctx.page.evaluate(async (url) => {
    const doc = await openDoc(url);
    const [p1, p2] = [await ofd.ofdPageText(doc, 0), await ofd.ofdPageText(doc, 1)];
    const run = (page, s) => page.runs.find((x) => x.str === s);
    const pick = (page, s) => { const x = run(page, s); return { xs: x.chars.map((c) => c.x), ys: x.chars.map((c) => c.y), ws: x.chars.map((c) => c.w), hs: x.chars.map((c) => c.h), angle: x.angle, vertical: x.vertical }; };
    return {
      order: p1.runs.map((x) => x.str),
      split: pick(p1, '678'), number: pick(p1, '发票号码：12345'), vertical: pick(p1, '竖排文字'), turned: pick(p1, '旋转文字'),
      narrow: pick(p1, 'Narrow'), wide: pick(p2, '12345678 abc'), annot: pick(p2, '注释文字'),
    };
  }, url);
  // Painting order: the background template first, the hidden object left out.
  assert.deepEqual(r.order, ['模板文字', '发票号码：12345', '678', '金额１２３．５０ ＡＢＣ　合计', '竖排文字', '旋转文字', 'Narrow', 'that here']);
  assert.deepEqual(r.number.xs.slice(0, 9), [10, 15, 20, 25, 30, 35, 40, 45, 50], 'g 8 5');
  assert.ok(r.number.xs[9] > 51 && r.number.xs[9] < 55, `then the measured advance of "4": ${r.number.xs[9]}`);
  assert.deepEqual(r.split.xs, [58, 63, 68]);
  assert.ok(r.split.ys.every((y) => Math.abs(y - (15 - 0.88 * 5)) < 1e-3), `baseline at 15: ${r.split.ys}`);
  assert.deepEqual(r.vertical.ys.map((y) => Math.round((y + 0.88 * 5) * 1000) / 1000), [45, 51, 57, 63], 'DeltaY g 3 6 down the column');
  assert.ok(r.vertical.xs.every((x) => x === 150) && r.vertical.vertical);
  // CTM 0 1 -1 0 20 0 turns the run by 90°: it reads downwards at x = 100 + 20 − 5 (its baseline)
  assert.equal(r.turned.angle, 90);
  assert.ok(r.turned.ys[1] > r.turned.ys[0] && r.turned.xs.every((x) => Math.abs(x - r.turned.xs[0]) < 1e-6), JSON.stringify(r.turned));
  assert.ok(Math.abs(r.turned.xs[0] + r.turned.ws[0] - (100 + 20 - 5 + 0.88 * 5)) < 1e-3, JSON.stringify(r.turned));
  // HScale 0.5: positions from X and the gaps stay, glyphs are half as wide as unscaled ones
  assert.deepEqual(r.narrow.xs, [10, 14, 18, 22, 26, 30]);
  const plainWidth = r.wide.ws[0];
  assert.ok(Math.abs(r.narrow.ws[1] - plainWidth * 0.5) < 0.2 * plainWidth, `${r.narrow.ws} / ${plainWidth}`);
  // An annotation's appearance is placed at its Boundary
  assert.deepEqual([r.annot.xs[0], Math.round((r.annot.ys[0] + 0.88 * 5) * 1000) / 1000], [100, 105]);
});

test('glyph-index text gives the characters of its TextCode', async () => {
  const glyphs = '<ofd:CGTransform CodePosition="0" CodeCount="2" GlyphCount="2"><ofd:Glyphs>5 6</ofd:Glyphs></ofd:CGTransform>';
  const bytes = ofdFixture({ pages: [pageXml(textObject({ text: '税额', inner: glyphs, attrs: 'Font="3" Size="5"' }))], fonts: [{ id: 3, name: '无字体' }] });
  const url = ctx.serve(bytes);
  const runs = await ctx.page.evaluate(async (url) => (await ofd.ofdPageText(await openDoc(url), 0)).runs.map((r) => r.str), url);
  assert.deepEqual(runs, ['税额']);
});

test('a cancelled request rejects with an AbortError; a bad index with a message', async () => {
  const url = ctx.serve(knownRuns());
  const r = await ctx.page.evaluate(async (url) => {
    const doc = await openDoc(url);
    const abort = new AbortController();
    abort.abort();
    return [await failure(ofd.ofdPageText(doc, 0, { signal: abort.signal })), await failure(ofd.ofdPageText(doc, 5))];
  }, url);
  assert.deepEqual(r, ['已取消', '页索引越界']);
});

const ofdDir = corpus('ofd');
const ofdFiles = ofdDir ? readdirSync(ofdDir).filter((f) => f.endsWith('.ofd')) : [];
const INVOICE = '发票示例.ofd';

test('the corpus: every page gives its text; the sample invoice holds what it shows, its seal picture nothing', { skip: ofdFiles.includes(INVOICE) ? false : `corpus OFD folder or ${INVOICE} absent` }, async () => {
  const r = await ctx.page.evaluate(async (files) => {
    const out = { failures: [], chars: 0 };
    for (const file of files) {
      let doc;
      try { doc = await openDoc(`/corpus/ofd/${encodeURIComponent(file)}`); } catch { continue; }
      for (let i = 0; i < doc.pages.length; i++) {
        try {
          const t = await ofd.ofdPageText(doc, i);
          for (const run of t.runs) {
            out.chars += run.str.length;
            if (run.chars.length !== run.str.length || run.chars.some((c) => ![c.x, c.y, c.w, c.h].every(Number.isFinite))) out.failures.push(`${file} ${i}: ${run.str}`);
          }
        } catch (e) { out.failures.push(`${file} ${i}: ${e.message}`); }
      }
    }
    const invoice = await openDoc('/corpus/ofd/发票示例.ofd');
    // 国家税务总局 is written only inside the seal, which is a picture on the page.
    out.invoice = await countAll(invoice, [['科游迈利有限公司', false], ['重庆增值税电子普通发票', false], ['发票代码', false], ['国家税务总局', false]]);
    return out;
  }, ofdFiles);
  assert.deepEqual(r.failures, []);
  assert.ok(r.chars > 1000, `${r.chars} characters in the corpus`);
  assert.deepEqual(r.invoice, { 科游迈利有限公司: 1, 重庆增值税电子普通发票: 1, 发票代码: 1, 国家税务总局: 0 });
});
