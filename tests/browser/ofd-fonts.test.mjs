// Embedded fonts in Chromium: faulty fonts that the sanitiser refuses are repaired and
// drawn with; fonts that cannot be repaired are reported while the rest still draws;
// two open Documents with the same font ID keep their own faces.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ofdFixture, pageXml, textObject } from '../support/ofd-fixture.mjs';
import { buildTtf, box } from '../../tools/lib/ttf-build.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => {
  ctx = await openOfdBrowser();
  await ctx.page.evaluate(() => {
    window.docs = {};
    // Parses a package, draws page 1 and gives a plain summary of its fonts.
    window.fontSummary = async (url, key) => {
      const d = await window.openDoc(url);
      if (key) window.docs[key] = d;
      const svg = await window.ofd.renderPage(d, 0, 0);
      return {
        fonts: [...d.fonts.values()].map((f) => [f.id, f.embedded]),
        warnings: [...d.fontWarnings],
        bytes: [...d.fontBytes].map(([id, b]) => [id, b.length]),
        x: svg.querySelector('text')?.getAttribute('x') ?? null,
        css: window.ofd.buildFontCSS(d).split('\n').filter(Boolean).map((r) => r.slice(0, 40)),
      };
    };
    // Width of "一" at 100 px in the family of font 3 of a Document, with what the page's font set holds now.
    window.widthIn = (key) => {
      const c = document.createElement('canvas').getContext('2d');
      c.font = `100px "${window.docs[key].fonts.get('3').family}", monospace`;
      return Math.round(c.measureText('一').width);
    };
    window.refuses = async (url) => {
      try { await new FontFace('probe', await window.bytesOf(url)).load(); return false; } catch { return true; }
    };
  });
});
after(async () => { await ctx?.close(); });

/** A font whose "一" advances `advance` thousandths of an em. */
const fontWith = (advance, options = {}) => buildTtf({ 一: { contours: [box(50, 300, advance - 50, 400)], advance } }, options);
/** A one-page document drawing "一一" (measured, no DeltaX) at size 10 in each font ID. */
const docWith = (fonts, files = {}) => ofdFixture({
  pages: [pageXml(fonts.map((f, i) => textObject({ id: 100 + i, text: '一一', attrs: `Font="${f.id}" Size="10"` })).join(''))],
  fonts,
  files,
});
const summary = (bytes, key) => ctx.page.evaluate(([u, k]) => window.fontSummary(u, k), [ctx.serve(bytes), key]);

test('fonts the sanitiser refuses for a producer fault are repaired and drawn with', async () => {
  for (const fault of ['unsortedDirectory', 'lowercaseOs2', 'cmapBeyondGlyphs', 'sentinelDeltaZero', 'format12Beyond']) {
    const raw = fontWith(700, { [fault]: true });
    if (fault !== 'unsortedDirectory') {
      assert.equal(await ctx.page.evaluate((u) => window.refuses(u), ctx.serve(raw, `${fault}.ttf`)), true, `${fault} is refused as it is`);
    }
    const r = await summary(docWith([{ id: '3', name: '修复', data: raw }]));
    assert.deepEqual(r.fonts, [['3', true]], fault);
    assert.deepEqual(r.warnings, [], fault);
    assert.equal(r.x, '0 7', `${fault}: the second character follows the face's advance`);
  }
});

test('a refused font is reported with its warning and log line, and the rest still draws', async () => {
  ctx.logs.length = 0;
  const r = await summary(docWith([
    { id: '3', name: '好字体', data: fontWith(700) },
    { id: '4', name: '坏字体', data: fontWith(700, { shortMaxp: true }) },
    { id: '5', name: '无文件' },
  ]));
  assert.deepEqual(r.fonts, [['3', true], ['4', false], ['5', false]]);
  assert.deepEqual(r.warnings, ['坏字体（内嵌字体无法载入）', '坏字体', '无文件']);
  assert.deepEqual(r.bytes.map(([id]) => id).sort(), ['3', '4'], 'refused bytes are kept');
  assert.equal(r.x, '0 7');
  assert.deepEqual(r.css.map((c) => /^@font-face\{font-family:"(ofd-f\d)-d\d+";/.exec(c)?.[1]).sort(), ['ofd-f3', 'ofd-f4']);
  const lines = ctx.logs.filter((l) => l.text.startsWith('字体载入失败'));
  assert.equal(lines.length, 1);
  assert.match(lines[0].text, /^字体载入失败 坏字体 Doc_0\/Res\/font_4\.ttf \S/);
});

test('an embedded font without any outline (for spaces only) is a debug note; its text is drawn without a warning', async () => {
  const spaces = buildTtf({ ' ': { contours: [], advance: 250 } }, { noOutlines: true });
  assert.equal(await ctx.page.evaluate((u) => window.refuses(u), ctx.serve(spaces, 'spaces.ttf')), true, 'the web view refuses it as it is');
  ctx.logs.length = 0;
  const r = await summary(docWith([{ id: '3', name: '空格字体', data: spaces }, { id: '4', name: '好字体', data: fontWith(700) }]));
  assert.deepEqual(r.fonts, [['3', false], ['4', true]]);
  assert.deepEqual(r.warnings, []);
  assert.match(r.x, /^0 \d/);
  assert.deepEqual(ctx.logs.filter((l) => l.type === 'error' || l.type === 'warning').map((l) => l.text), []);
  assert.deepEqual(ctx.logs.filter((l) => l.type === 'debug').map((l) => l.text), ['内嵌字体没有字形轮廓，其文字以替代字体绘制 空格字体 Doc_0/Res/font_3.ttf']);
});

test('a document whose fonts are all refused, missing or empty still opens and draws', async () => {
  const r = await summary(docWith([
    { id: '1', name: '越界', data: fontWith(700, { tableRunsPast: true }) },
    { id: '2', name: '空', file: 'empty.ttf' },
    { id: '3', name: '缺', file: 'missing.ttf' },
  ], { 'Doc_0/Res/empty.ttf': '' }));
  assert.deepEqual(r.fonts, [['1', false], ['2', false], ['3', false]]);
  assert.deepEqual(r.warnings, ['越界（内嵌字体无法载入）', '越界', '空', '缺']);
  assert.deepEqual(r.bytes.map(([id]) => id), ['1'], 'only the font that was read has bytes');
  assert.match(r.x, /^0 \d/);
});

test('a font that is not TrueType reaches the web view and fontBytes unchanged', async () => {
  const cff = fontWith(700, { cffHeader: true });
  const r = await ctx.page.evaluate(async ([u, len]) => {
    const d = await window.openDoc(u);
    const b = d.fontBytes.get('3');
    return { same: b.length === len, head: [...b.subarray(0, 4)], css: window.ofd.buildFontCSS(d), family: d.fonts.get('3').family };
  }, [ctx.serve(ofdFixture({ pages: [pageXml()], fonts: [{ id: '3', name: 'C', data: cff, file: 'c.otf' }] })), cff.length]);
  assert.deepEqual(r.head, [...Buffer.from('OTTO')]);
  assert.equal(r.same, true);
  assert.ok(r.css.startsWith(`@font-face{font-family:"${r.family}";src:url(data:font/otf;base64,`), r.css.slice(0, 80));
});

test('two open documents with the same font ID each draw with their own face', async () => {
  const a = await summary(docWith([{ id: '3', name: '甲', data: fontWith(700) }]), 'a');
  const b = await summary(docWith([{ id: '3', name: '乙', data: fontWith(300) }]), 'b');
  const c = await summary(docWith([{ id: '3', name: '丙', data: fontWith(500, { shortMaxp: true }) }]), 'c');
  assert.equal(a.x, '0 7');
  assert.equal(b.x, '0 3');
  assert.notEqual(c.x, '0 7', 'a refused font does not draw with another document\'s face');
  assert.notEqual(c.x, '0 3');
  const steps = await ctx.page.evaluate(async () => {
    const { releaseDocument, renderPage } = window.ofd;
    const xOf = async (d) => (await renderPage(d, 0, 0)).querySelector('text').getAttribute('x');
    const out = {};
    out.c = window.widthIn('c');
    out.a = [window.widthIn('a'), await xOf(window.docs.a)];
    out.b = [window.widthIn('b'), await xOf(window.docs.b)];
    releaseDocument(window.docs.b);
    const familyB = window.docs.b.fonts.get('3').family;
    out.released = [window.widthIn('b'), [...document.fonts].filter((f) => f.family.includes(familyB)).length];
    out.again = [window.widthIn('a'), await xOf(window.docs.a)];
    return out;
  });
  assert.deepEqual(steps.a, [70, '0 7']);
  assert.deepEqual(steps.b, [30, '0 3']);
  assert.ok(![70, 30].includes(steps.c), `fallback width ${steps.c}`);
  assert.deepEqual(steps.released, [steps.c, 0]);
  assert.deepEqual(steps.again, [70, '0 7']);
});

test('export rules name a hostile font ID as the page does, in one rule each', async () => {
  const id = '7&quot;}b{x:y}\\';
  const r = await ctx.page.evaluate(async (u) => {
    const d = await window.openDoc(u);
    const svg = await window.ofd.renderPage(d, 0, 0);
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(window.ofd.buildFontCSS(d));
    const rules = [...sheet.cssRules].map((rule) => [rule.constructor.name, rule.style.getPropertyValue('font-family')]);
    const family = svg.querySelector('text').getAttribute('font-family');
    return { ids: [...d.fonts.keys()], embedded: [...d.fonts.values()].map((f) => f.embedded), rules, family };
  }, ctx.serve(docWith([{ id, name: '怪', data: fontWith(700), file: 'f7.ttf' }])));
  assert.deepEqual(r.ids, ['7"}b{x:y}\\']);
  assert.deepEqual(r.embedded, [true]);
  assert.equal(r.rules.length, 1);
  assert.equal(r.rules[0][0], 'CSSFontFaceRule');
  assert.ok(r.family.startsWith(`${r.rules[0][1]}, `), `${r.family} starts with ${r.rules[0][1]}`);
});
