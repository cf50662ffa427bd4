// Embedded fonts that the sanitiser refuses because producers left tables out (subset
// TrueType without cmap, post, OS/2 or name; bare CFF programs; a format 12 cmap with a
// language) are completed and draw with their own glyphs; text that names its glyphs by
// ID (CGTransform) reaches them, and selecting it still gives its characters.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ofdFixture, pageXml, textObject } from '../support/ofd-fixture.mjs';
import { buildTtf, box } from '../../tools/lib/ttf-build.mjs';
import { buildBareCff } from '../../tools/lib/cff-build.mjs';
import { corpusSkip } from '../support/paths.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => { ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

// 一 is a wide box (advance 700), 二 a narrow one (advance 300): glyphs 1 and 2.
const GLYPHS = { 一: { contours: [box(50, 0, 650, 700)], advance: 700 }, 二: { contours: [box(20, 0, 280, 700)], advance: 300 } };
const cgTransform = (ids) => `<ofd:CGTransform CodePosition="0" CodeCount="3" GlyphCount="3"><ofd:Glyphs>${ids}</ofd:Glyphs></ofd:CGTransform>`;

const CASES = [
  // [name, font bytes, glyph IDs of 一二一 (none: the text goes through the font's own cmap)];
  // the last one is mended by the repair that every TrueType font gets, the others completed.
  ['TrueType without cmap and post', buildTtf(GLYPHS, { omit: ['cmap', 'post'] }), '1 2 1'],
  ['TrueType with glyf, hmtx and little else', buildTtf(GLYPHS, { omit: ['cmap', 'post', 'OS/2', 'name'], unsortedDirectory: true }), '1 2 1'],
  ['bare CID-keyed CFF', buildBareCff([{ cid: 57, box: [50, 0, 650, 700], advance: 700 }, { cid: 58, box: [20, 0, 280, 700], advance: 300 }]), '57 58 57'],
  ['format 12 cmap with a language', buildTtf(GLYPHS, { format12Language: true }), undefined],
];

test('fonts with tables left out are completed, load, and draw 一二一 with their own advances and glyphs', async () => {
  for (const [name, font, ids] of CASES) {
    const refused = await ctx.page.evaluate(async (u) => {
      try { await new FontFace('probe', await window.bytesOf(u)).load(); return false; } catch { return true; }
    }, ctx.serve(font, `raw-${CASES.findIndex((c) => c[0] === name)}.bin`));
    assert.equal(refused, true, `${name}: refused as it is`);
    const inner = ids ? cgTransform(ids) : '';
    const bytes = ofdFixture({
      pages: [pageXml(textObject({ text: '一二一', x: 0, y: 10, attrs: 'Font="3" Size="10"', inner }))],
      fonts: [{ id: '3', name: '子集', data: font }],
    });
    const r = await ctx.page.evaluate(async (url) => {
      const doc = await openDoc(url);
      const svg = await ofd.renderPage(doc, 0);
      await window.show(svg);
      const texts = [...svg.querySelectorAll('text')];
      const f = doc.fonts.get('3');
      return {
        font: [f.embedded, Boolean(f.repaired)], warnings: [...doc.fontWarnings],
        texts: texts.map((t) => [t.getAttribute('x'), [...t.textContent].map((c) => c.codePointAt(0).toString(16)).join(' '), t.getAttribute('fill')]),
      };
    }, ctx.serve(bytes));
    assert.deepEqual(r.font, [true, Boolean(ids)], name);
    assert.deepEqual(r.warnings, [], name);
    if (ids) {
      // Drawn by glyph code points, with a transparent copy holding the characters.
      const codes = ids.split(' ').map((id) => (0xf0000 + Number(id)).toString(16)).join(' ');
      assert.deepEqual(r.texts, [['0 7 10', codes, '#000000'], ['0 7 10', '4e00 4e8c 4e00', 'transparent']], name);
    } else {
      assert.deepEqual(r.texts, [['0 7 10', '4e00 4e8c 4e00', '#000000']], name);
    }
    // Ink at the corners of the wide box and inside the narrow one; none in the gap after it.
    const [corner, other, narrow, gap] = await ctx.pixelsAt([[1, 3.5], [6, 9.5], [8.5, 6], [10.2, 6]]);
    assert.ok(corner[0] < 80 && other[0] < 80 && narrow[0] < 80, `${name}: glyph ink ${corner} ${other} ${narrow}`);
    assert.ok(gap[0] > 200, `${name}: white between the glyphs ${gap}`);
  }
});

test('selecting glyph-ID text copies its characters, and export rules carry the completed font', async () => {
  const bytes = ofdFixture({
    pages: [pageXml(textObject({ text: '一二一', x: 0, y: 10, attrs: 'Font="3" Size="10"', inner: cgTransform('1 2 1') }))],
    fonts: [{ id: '3', name: '子集', data: CASES[0][1] }],
  });
  const r = await ctx.page.evaluate(async (url) => {
    const doc = await openDoc(url);
    await window.show(await ofd.renderPage(doc, 0));
    const sel = getSelection();
    sel.selectAllChildren(document.getElementById('shown'));
    const css = ofd.buildFontCSS(doc);
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(css);
    const src = css.slice(css.indexOf('base64,') + 7, css.lastIndexOf(')'));
    const face = new FontFace('exported', Uint8Array.from(atob(src), (c) => c.charCodeAt(0)));
    const loads = await face.load().then(() => true, () => false);
    return { selected: sel.toString().replace(/\s/g, ''), rules: sheet.cssRules.length, loads };
  }, ctx.serve(bytes));
  assert.deepEqual(r, { selected: '一二一', rules: 1, loads: true });
});

test('文字横向-数科.ofd page 1: its subset fonts without cmap draw their glyphs by ID', { skip: corpusSkip('ofd') }, async () => {
  const r = await ctx.page.evaluate(async (url) => {
    const doc = await openDoc(url);
    const svg = await ofd.renderPage(doc, 0);
    const drawn = [...svg.querySelectorAll('text:not([data-text-copy])')];
    return {
      fonts: [...doc.fonts.values()].map((f) => [f.id, f.embedded, Boolean(f.repaired)]),
      warnings: [...doc.fontWarnings],
      byGlyph: drawn.filter((t) => [...t.textContent].every((c) => c.codePointAt(0) >= 0xf0000)).length,
      drawn: drawn.length,
    };
  }, `/corpus/ofd/${encodeURIComponent('文字横向-数科.ofd')}`);
  assert.deepEqual(r.fonts, [['4', true, true], ['12', true, true], ['23', true, true]]);
  assert.deepEqual(r.warnings, []);
  assert.equal(r.byGlyph, r.drawn);
  assert.ok(r.drawn >= 10, `${r.drawn} text codes`);
});
