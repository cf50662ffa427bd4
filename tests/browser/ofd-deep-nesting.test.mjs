// Parts nested deeper than the parser takes: an outline or a page block ten thousand levels
// deep loses what lies below the depth limit, and the document says so; the entry file, which
// cannot be read in part, is refused with a clear message.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ofdFixture, ofdXml, pageXml, textObject } from '../support/ofd-fixture.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';
import { LIMITS } from '../../ui/js/limits.js';

let ctx;
before(async () => { ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

const DEEP = 10000;
const nested = (open, close, n, inner = '') => open.repeat(n) + inner + close.repeat(n);

/** Opens the package: { notes, outline depth and first title, page note, texts } or { error }. */
function openDeep(bytes) {
  const url = ctx.serve(bytes);
  return ctx.page.evaluate(async (url) => {
    let doc;
    try { doc = await openDoc(url); } catch (e) { return { error: e.message }; }
    const depth = (nodes) => (nodes.length ? 1 + depth(nodes[0].children) : 0);
    const svg = await ofd.renderPage(doc, 0);
    const outline = await ofd.readOutline(doc);
    return {
      notes: doc.notes,
      outline: [depth(outline), outline[0]?.title, outline.omitted ?? 0],
      note: svg.dataset.note ?? null,
      texts: [...svg.querySelectorAll('text')].map((t) => t.textContent),
    };
  }, url);
}

test('an outline nested ten thousand deep is kept to the outline depth limit and says what it left', async () => {
  const bookmarks = nested('<ofd:Bookmark Name="第一章"><ofd:Dest Type="XYZ" PageID="1"/>', '</ofd:Bookmark>', DEEP);
  const outlines = nested('<ofd:OutlineElem Title="第一节">', '</ofd:OutlineElem>', DEEP);
  const page = pageXml(textObject({ text: '正文' }));
  for (const rootExtra of [`<ofd:Bookmarks>${bookmarks}</ofd:Bookmarks>`, `<ofd:Outlines>${outlines}</ofd:Outlines>`]) {
    const r = await openDeep(ofdFixture({ pages: [page], rootExtra }));
    assert.equal(r.error, undefined, r.error);
    // The outline is read from its text, apart from the document's tree, to its own depth.
    assert.equal(r.outline[0], LIMITS.outlineDepth);
    assert.match(r.outline[1], /^第一[章节]$/);
    assert.equal(r.outline[2], DEEP - LIMITS.outlineDepth, 'the entries left out are counted for the panel');
    assert.deepEqual([r.texts, r.note], [['正文'], null]);
  }
});

test('page blocks nested ten thousand deep: the page draws what lies above the limit and says so', async () => {
  const deepBlock = nested('<ofd:PageBlock>', '</ofd:PageBlock>', DEEP, textObject({ id: 2, text: '深处' }));
  const r = await openDeep(ofdFixture({ pages: [pageXml(textObject({ text: '表面' }) + deepBlock)] }));
  assert.deepEqual(r.texts, ['表面']);
  assert.equal(r.note, `本页内容层级过深，已省略第 ${LIMITS.xmlDepth} 层以下的部分`);
  assert.deepEqual(r.notes, []);
});

test('an entry file nested too deep is refused with a message that says so', async () => {
  const deepInfo = nested('<ofd:Keyword>', '</ofd:Keyword>', DEEP);
  const r = await openDeep(ofdFixture({ files: { 'OFD.xml': ofdXml({ docInfo: `<ofd:Keywords>${deepInfo}</ofd:Keywords>` }) } }));
  assert.equal(r.error, `XML 结构错误：OFD.xml 层级过深，超过 ${LIMITS.xmlDepth} 层`);
});
