// Reading an OFD outline from its text: the tag scanner, attribute values, the budget
// of entries and levels, and the outline parts cut out of Document.xml before it is parsed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { attrValue, scanXml } from '../../ui/js/ofd/xml-scan.js';
import { readOutlineElems } from '../../ui/js/ofd/outlines.js';
import { readBookmarks } from '../../ui/js/ofd/outline.js';
import { cutOutlineParts } from '../../ui/js/ofd/outline-parts.js';

async function tags(text, options) {
  const seen = [];
  const complete = await scanXml(text, { open: (name) => { seen.push(name); }, close: (name) => { seen.push(`/${name}`); } }, options);
  return { seen, complete };
}

test('the scanner hands over tags by local name and passes over everything else', async () => {
  const cases = [
    ['<ofd:A x="1"><b/>text<![CDATA[<c>]]><!-- <d> --><?pi <e>?></ofd:A>', ['A', 'b', '/b', '/A'], true],
    ["<A y='>'><B\n  z = \"2\" /></A >", ['A', 'B', '/B', '/A'], true],
    // where the markup stops making sense the reading stops, keeping what came before
    ['<A><B/><<C/></A>', ['A', 'B', '/B'], false],
    ['<A><!-- never closed <B/>', ['A'], false],
  ];
  for (const [text, want, complete] of cases) assert.deepEqual(await tags(text), { seen: want, complete }, text);
});

test('attribute values: quotes, references, and names inside other values', () => {
  const cases = [
    [' Title="第一章"', 'Title', '第一章'],
    [" Title='a &amp; b &lt;c&gt; &#x4E00;&#20108;'", 'Title', 'a & b <c> 一二'],
    [' Other="x Title=&quot;no&quot;" Title="yes"', 'Title', 'yes'],
    [' Note=" Title=\'no\'" Title="yes"', 'Title', 'yes'],
    [' ofd:Title="prefixed"', 'Title', undefined],
    [' Title="line\nbreak"', 'Title', 'line break'],
    [' Title="&bogus; &#xFFFFFF;"', 'Title', '&bogus; &#xFFFFFF;'],
    ['', 'Title', undefined],
  ];
  for (const [raw, name, want] of cases) assert.equal(attrValue(raw, name), want, raw);
});

const go = (id) => `<ofd:Actions><ofd:Action><ofd:Goto><ofd:Dest PageID="${id}"/></ofd:Goto></ofd:Action></ofd:Actions>`;
const elems = (titles) => titles.map((t) => `<ofd:OutlineElem Title="${t}"/>`).join('');
const titles = (nodes) => nodes.map((n) => (n.children.length ? [n.title, titles(n.children)] : n.title));

test('outline entries past the budget of entries or levels are counted, not read', async () => {
  const deep = (n) => (n ? `<ofd:OutlineElem Title="L${n}">${deep(n - 1)}</ofd:OutlineElem>` : '');
  const cases = [
    // [inner text, budget, titles read, omitted]
    [elems(['一', '二', '三']), { entries: 5 }, ['一', '二', '三'], 0],
    [`<ofd:OutlineElem Title="一">${elems(['1', '2', '3'])}</ofd:OutlineElem>${elems(['二', '三'])}`, { entries: 3 }, [['一', ['1', '2']]], 3],
    [deep(5), { depth: 3 }, [['L5', [['L4', ['L3']]]]], 2],
    [`<ofd:OutlineElem Title="一"><ofd:Other>${elems(['x'])}</ofd:Other></ofd:OutlineElem>`, {}, ['一'], 0],
  ];
  for (const [inner, budget, want, omitted] of cases) {
    const r = await readOutlineElems(`<ofd:Outlines>${inner}</ofd:Outlines>`, budget);
    assert.deepEqual([titles(r.nodes), r.omitted], [want, omitted], inner);
  }
});

test('an entry\'s targets: the first Goto of each action, its Dest before a bookmark\'s name', async () => {
  const action = (inner) => `<ofd:Action><ofd:Goto>${inner}</ofd:Goto><ofd:Goto><ofd:Dest PageID="99"/></ofd:Goto></ofd:Action>`;
  const text = `<ofd:Outlines><ofd:OutlineElem Title=" 甲 " Expanded="false"><ofd:Actions>${action('<ofd:Bookmark Name="m"/><ofd:Dest PageID="3"/>')}${action('<ofd:Bookmark Name="n"/>')}</ofd:Actions></ofd:OutlineElem>`
    + `<ofd:OutlineElem Title="">${go(7)}</ofd:OutlineElem></ofd:Outlines>`;
  const r = await readOutlineElems(text);
  assert.deepEqual(r.nodes.map(({ title, open, targets }) => ({ title, open, targets })), [
    { title: '甲', open: false, targets: [{ dest: true, pageId: '3' }, { bookmark: 'n' }] },
    { title: '（未命名）', open: true, targets: [{ dest: true, pageId: '7' }] },
  ]);
});

test('bookmarks past the budget are counted; the top-level ones read are named targets', async () => {
  const mark = (name, page, inner = '') => `<ofd:Bookmark Name="${name}"><ofd:Dest PageID="${page}"/>${inner}</ofd:Bookmark>`;
  const text = `<ofd:Bookmarks>${mark('anchor', 1)}${mark('第一章', 2, mark('一节', 3))}${mark('第二章', 4)}${mark('last', 5)}</ofd:Bookmarks>`;
  const r = await readBookmarks(text, { entries: 3 });
  assert.deepEqual(titles(r.nodes), [['第一章', ['一节']]]);
  assert.deepEqual([...r.dests], [['anchor', '1'], ['第一章', '2']]);
  assert.deepEqual([r.chinese, r.omitted], [true, 2]);
});

test('the outline parts are cut out of Document.xml, emptied and marked; other forms are left whole', () => {
  const NS = 'xmlns:ofd="http://www.ofdspec.org/2016"';
  const text = `<ofd:Document ${NS}><ofd:Pages/><ofd:Outlines>${elems(['一'])}</ofd:Outlines ><ofd:Bookmarks a="1"><ofd:Bookmark Name="b"/></ofd:Bookmarks></ofd:Document>`;
  const cut = cutOutlineParts(text);
  assert.equal(cut.text, `<ofd:Document ${NS}><ofd:Pages/><ofd:Outlines lumvo-outline-part=""></ofd:Outlines ><ofd:Bookmarks a="1" lumvo-outline-part=""></ofd:Bookmarks></ofd:Document>`);
  assert.deepEqual(cut.parts, { Outlines: `<ofd:Outlines>${elems(['一'])}</ofd:Outlines >`, Bookmarks: '<ofd:Bookmarks a="1"><ofd:Bookmark Name="b"/></ofd:Bookmarks>' });
  for (const whole of [
    `<ofd:Document ${NS}><ofd:Outlines/></ofd:Document>`,
    `<ofd:Document ${NS}><ofd:Outlines>${elems(['一'])}</ofd:Document>`,
    `<!DOCTYPE d [<!ENTITY e "x">]><ofd:Document ${NS}><ofd:Outlines>${elems(['&e;'])}</ofd:Outlines></ofd:Document>`,
  ]) assert.deepEqual(cutOutlineParts(whole), { text: whole, parts: {} }, whole);
});
