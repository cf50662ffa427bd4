// The OFD document parser in Chromium: failures, document root, page size, resources,
// page list and outline.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ofdFixture, ofdPackage, ofdXml, documentXml, resXml, pageXml } from '../support/ofd-fixture.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => { ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

/** Parses the package in the page; yields a plain summary of the Document or { error }. */
function parse(bytes) {
  const url = ctx.serve(bytes);
  return ctx.page.evaluate(async (url) => {
    try {
      const d = await openDoc(url);
      return {
        pageW: d.pageW, pageH: d.pageH, docInfo: d.docInfo, pages: d.pages,
        outline: await ofd.readOutline(d), fonts: [...d.fonts.values()].map(({ id, name, file, family, embedded }) => ({ id, name, file, family, embedded })),
        images: Object.fromEntries(d.images), sets: [d.fontWarnings instanceof Set, d.fontBytes instanceof Map, d.imageURLCache.size],
      };
    } catch (e) { return { error: e.message }; }
  }, url);
}

const PAGE = pageXml();
const page0 = { 'Doc_0/Pages/Page_0/Content.xml': PAGE };
const withRoot = (root, extra = {}) => ofdPackage({ 'OFD.xml': ofdXml(), 'Doc_0/Document.xml': root, ...page0, ...extra });

test('broken packages fail with the parser\'s messages', async () => {
  const cases = [
    [ofdPackage({ 'a.txt': 'x' }), '缺少 OFD.xml，不是标准 OFD 文件'],
    [ofdPackage({ 'OFD.xml': '' }), '缺少 OFD.xml，不是标准 OFD 文件'],
    [ofdPackage({ 'OFD.xml': '<ofd:OFD xmlns:ofd="x"/>' }), 'OFD.xml 中缺少 DocBody'],
    [ofdPackage({ 'OFD.xml': ofdXml({ docRoot: 'Doc_9/Root.xml' }) }), '缺少文档根对象：Doc_9/Root.xml'],
    [withRoot(documentXml({ pages: [{ id: 1, baseLoc: null }] })), '文档中没有页面'],
    [withRoot(documentXml({ pages: [] })), '文档中没有页面'],
    [Buffer.from('not a zip at all, just some text that is long enough'), '未找到 ZIP 目录，文件可能已损坏或不是 OFD'],
  ];
  for (const [bytes, message] of cases) assert.deepEqual(await parse(bytes), { error: message });
  for (const bad of [ofdPackage({ 'OFD.xml': '<ofd:OFD><ofd:DocBody>' }), withRoot('<Document><Pages>'),
    withRoot(documentXml({ pages: [{ id: 1, baseLoc: 'Pages/Page_0/Content.xml' }] }), { 'Doc_0/PublicRes.xml': '<Res><Font ID="1"></Res>' })]) {
    const r = await parse(bad);
    assert.match(r.error, /^XML 结构错误：.{1,120}$/s);
  }
});

test('a truncated package fails with a message, never with an unhandled exception', async () => {
  const whole = ofdFixture({ pages: [PAGE, PAGE] });
  for (const cut of [10, 21, 22, 200, whole.length - 30, whole.length - 1]) {
    const r = await parse(whole.subarray(0, cut));
    assert.equal(typeof r.error, 'string', `cut at ${cut}`);
  }
  assert.ok(!ctx.logs.some((l) => l.type === 'pageerror'), 'no uncaught error');
});

test('the document root defaults to Doc_0/Document.xml and is found by an absolute path', async () => {
  for (const docRoot of [null, '', '/Doc_0/Document.xml', 'Doc_0\\Document.xml']) {
    const bytes = ofdFixture({ files: { 'OFD.xml': ofdXml({ docRoot }) } });
    assert.deepEqual((await parse(bytes)).pages, [{ id: '1', path: 'Doc_0/Pages/Page_0/Content.xml' }], String(docRoot));
  }
});

test('document information comes from the first document body only, custom data and keywords included', async () => {
  const info = '<ofd:DocID>a1b2</ofd:DocID><ofd:Title> 合同 </ofd:Title><ofd:Author>张三</ofd:Author><ofd:CreationDate>2024-05-31</ofd:CreationDate>'
    + '<ofd:ModDate>2024-06-01</ofd:ModDate><ofd:Creator>某软件</ofd:Creator><ofd:CreatorVersion>2.1</ofd:CreatorVersion>'
    + '<ofd:Keywords><ofd:Keyword>合同</ofd:Keyword><ofd:Keyword> 租赁 </ofd:Keyword></ofd:Keywords>'
    + `<ofd:CustomDatas><ofd:CustomData Name="发票代码">0123</ofd:CustomData><ofd:CustomData Name="长">${'长'.repeat(2500)}</ofd:CustomData></ofd:CustomDatas>`;
  const r = await parse(ofdFixture({ files: { 'OFD.xml': ofdXml({ docInfo: info, bodies: 2 }) } }));
  assert.deepEqual(r.docInfo, {
    author: '张三', creator: '某软件', creatorVersion: '2.1', date: '2024-05-31', modDate: '2024-06-01', title: '合同', subject: '',
    abstract: '', docUsage: '', docId: 'a1b2', keywords: ['合同', '租赁'],
    custom: [['发票代码', '0123'], ['长', `${'长'.repeat(2000)}…`]], version: '1.0', docType: 'OFD',
  });
});

test('page size follows the physical box, with A4 for what is missing or zero', async () => {
  const cases = [['0 0 297 210', 297, 210], ['0,0,210,297', 210, 297], ['0 0 210', 210, 297], [null, 210, 297], ['0 0 0 0', 210, 297], ['5 5 100 0', 100, 297], ['0 0 215.9 279.4', 215.9, 279.4]];
  for (const [box, w, h] of cases) {
    const r = await parse(ofdFixture({ box }));
    assert.deepEqual([r.pageW, r.pageH], [w, h], String(box));
  }
});

test('resources: BaseLoc, public fonts and media, document media replacing public, fonts of the document resource ignored', async () => {
  const root = documentXml({ pages: [{ id: 1, baseLoc: 'Pages/Page_0/Content.xml' }], publicRes: 'Res/Pub.xml', documentRes: 'DocRes.xml' });
  const r = await parse(withRoot(root, {
    'Doc_0/Res/Pub.xml': resXml({ baseLoc: 'Files', fonts: [{ id: 3, name: '宋体', file: 'f3.ttf' }, { id: 4 }, { id: 5, name: 'A', file: '' }, { id: 3, name: '黑体', file: '../x.ttf' }], media: [{ id: 7, file: 'p.png' }, { id: 8, file: '/Doc_0/abs.jpg' }] }),
    'Doc_0/DocRes.xml': resXml({ baseLoc: null, fonts: [{ id: 9, name: 'Doc', file: 'd.ttf' }], media: [{ id: 8, file: 'Doc_0/Res/doc.jpg' }, { id: 10, file: 'q.png' }, { id: 11, file: 'beside.png' }] }),
    'Doc_0/beside.png': 'png',
  }));
  const number = /-d(\d+)$/.exec(r.fonts[0].family)?.[1];
  assert.deepEqual(r.fonts, [
    { id: '3', name: '黑体', file: 'Doc_0/Res/x.ttf', family: `ofd-f3-d${number}`, embedded: false },
    { id: '4', name: '', file: undefined, family: `ofd-f4-d${number}`, embedded: false },
    { id: '5', name: 'A', file: undefined, family: `ofd-f5-d${number}`, embedded: false },
  ]);
  // Without a BaseLoc a file that lies beside the resource file is taken from there.
  assert.deepEqual(r.images, { 7: 'Doc_0/Res/Files/p.png', 8: 'Doc_0/Res/doc.jpg', 10: 'q.png', 11: 'Doc_0/beside.png' });
  assert.deepEqual(r.sets, [true, true, 0]);
});

test('a resource file that is not in the package gives no fonts and no error', async () => {
  const r = await parse(withRoot(documentXml({ pages: [{ id: 1, baseLoc: 'Pages/Page_0/Content.xml' }], publicRes: 'Missing.xml' })));
  assert.deepEqual([r.error, r.fonts, r.images], [undefined, [], {}]);
});

test('pages without BaseLoc are skipped and their IDs point nowhere', async () => {
  const root = documentXml({
    pages: [{ id: 1, baseLoc: 'Pages/Page_0/Content.xml' }, { id: 2, baseLoc: null }, { id: 3, baseLoc: '' }, { id: 4, baseLoc: '/Doc_0/Pages/Page_0/Content.xml' }],
    bookmarks: [{ name: '第一章', page: 2 }, { name: '第二章', page: 4 }, { name: '第三章', page: 99 }, { name: '无目标' }],
  });
  const r = await parse(withRoot(root));
  assert.deepEqual(r.pages, [{ id: '1', path: 'Doc_0/Pages/Page_0/Content.xml' }, { id: '4', path: 'Doc_0/Pages/Page_0/Content.xml' }]);
  assert.deepEqual(r.outline.map((n) => [n.title, n.page ?? null]), [['第一章', null], ['第二章', 1], ['第三章', null], ['无目标', null]]);
});

test('the document\'s Outlines: nested entries go to pages by destination or bookmark name; Bookmarks come first', async () => {
  const go = (inner) => `<ofd:Actions><ofd:Action Event="CLICK"><ofd:Goto>${inner}</ofd:Goto></ofd:Action></ofd:Actions>`;
  const dest = (id) => go(`<ofd:Dest Type="XYZ" PageID="${id}" Left="10" Top="20" Zoom="1"/>`);
  const outlines = `<ofd:Outlines>
    <ofd:OutlineElem Title="11.4 字型变换\n" Expanded="true">${dest(2)}
      <ofd:OutlineElem Title="一对一">${dest(3)}</ofd:OutlineElem>
      <ofd:OutlineElem Title="by name">${go('<ofd:Bookmark Name="anchor"/>')}</ofd:OutlineElem>
    </ofd:OutlineElem>
    <ofd:OutlineElem Title="">${dest(99)}</ofd:OutlineElem>
    <ofd:OutlineElem Title="无动作" Expanded="false"/>
  </ofd:Outlines>`;
  const pages = [pageXml(), pageXml(), pageXml()];
  const node = (title, page, children = []) => ({ title, page, children });
  const elem = (title, page, children = [], open = true) => ({ title, page, open, children });
  const cases = [
    // [bookmarks, outline]
    [undefined, [elem('11.4 字型变换', 1, [elem('一对一', 2), elem('by name', undefined)]), elem('（未命名）', undefined), elem('无动作', undefined, [], false)]],
    // ASCII anchors make no outline of their own, but named gotos reach their pages
    [[{ name: 'anchor', page: 3 }], [elem('11.4 字型变换', 1, [elem('一对一', 2), elem('by name', 2)]), elem('（未命名）', undefined), elem('无动作', undefined, [], false)]],
    [[{ name: '第一章', page: 1 }], [node('第一章', 0)]],
  ];
  for (const [bookmarks, want] of cases) {
    const r = await parse(ofdFixture({ pages, bookmarks, rootExtra: outlines }));
    assert.deepEqual(JSON.parse(JSON.stringify(r.outline)), JSON.parse(JSON.stringify(want)), JSON.stringify(bookmarks));
  }
});

test('bookmark filtering: ASCII anchors dropped, outlines without Chinese titles empty', async () => {
  const node = (title, page = 0, children = []) => ({ title, page, children });
  const cases = [
    [[{ name: 'quanwen', page: 1 }, { name: 'outgoingNo', page: 1 }], []],
    [[{ name: 'Chapter 1', page: 1 }, { name: 'Intro', page: 1 }], []],
    [[{ name: 'Chapter 1', page: 1 }, { name: 'Intro', page: 1 }, { name: '第一章', page: 1 }], [node('Chapter 1'), node('第一章')]],
    [[{ name: '', page: 1 }, { name: '附录', page: 1 }], [node('（未命名）'), node('附录')]],
    [[{ page: 1 }, { name: ' 目录 ', page: 1, children: [{ name: 'anchor1', page: 1, children: [{ name: '隐藏', page: 1 }] }, { name: 'Part A', page: 1 }] }],
      [node('（未命名）'), node('目录', 0, [node('Part A')])]],
    [[{ name: 'x', page: 1, children: [{ name: '第一节', page: 1 }] }], []],
  ];
  for (const [marks, want] of cases) {
    const r = await parse(ofdFixture({ bookmarks: marks }));
    assert.deepEqual(r.outline, want, JSON.stringify(marks));
  }
});

test('the page list read as text agrees with the parsed tree, and malformed roots fail as the parser says', async () => {
  const NS = 'xmlns:ofd="http://www.ofdspec.org/2016"';
  const page = (id, loc) => `<ofd:Page ID="${id}" BaseLoc="${loc}"/>`;
  const texts = [
    `<ofd:Document ${NS}><ofd:Pages>${page(1, 'a.xml')}${page(2, 'b.xml')}</ofd:Pages><ofd:Outlines/></ofd:Document>`,
    // a list in a comment before the real one must not stand for it
    `<ofd:Document ${NS}><!-- <ofd:Pages>${page(9, 'old.xml')}</ofd:Pages> --><ofd:Pages>${page(1, 'a.xml')}</ofd:Pages></ofd:Document>`,
    `<ofd:Document ${NS}><ofd:CommonData><![CDATA[<ofd:Pages>${page(9, 'x.xml')}</ofd:Pages>]]></ofd:CommonData><ofd:Pages>${page(1, 'a.xml')}</ofd:Pages></ofd:Document>`,
    `<ofd:Document ${NS}><ofd:Other><ofd:Pages>${page(9, 'x.xml')}</ofd:Pages></ofd:Other><ofd:Pages>${page(1, 'a.xml')}</ofd:Pages></ofd:Document>`,
    `<ofd:Document ${NS}><ofd:Pages><ofd:Page ID="1" BaseLoc="a&amp;b.xml"/></ofd:Pages></ofd:Document>`,
  ];
  const malformed = [
    `<ofd:Document ${NS}><ofd:Pages>${page(1, 'a.xml')}</ofd:Pages><ofd:Outlines></ofd:Document>`,
    `<ofd:Document ${NS}><ofd:Pages>${page(1, 'a.xml')}</ofd:Pages><x:Outlines/></ofd:Document>`,
    `<ofd:Document ${NS}>\n\n<ofd:Pages>\n${page(1, 'a.xml')}\n${page(2, 'b.xml')}\n</ofd:Pages>\n<a></b></ofd:Document>`,
  ];
  const r = await ctx.page.evaluate(async ([texts, malformed]) => {
    const { parseDocumentRoot } = await import('/ui/js/ofd/page-list.js');
    const xml = await import('/ui/js/ofd/xml.js');
    const fromTree = (root) => xml.collect(xml.first(root, 'Pages'), 'Page').map((p) => ({ id: xml.attr(p, 'ID'), loc: xml.attr(p, 'BaseLoc') }));
    const failure = (f) => { try { f(); return null; } catch (e) { return e.message; } };
    return {
      agree: texts.map((t) => {
        const { root, refs } = parseDocumentRoot(t);
        const whole = xml.parseXml(t).documentElement;
        return [refs, fromTree(whole), root.querySelector('[lumvo-page-list]') === null, root.children.length === whole.children.length];
      }),
      errors: malformed.map((t) => [failure(() => parseDocumentRoot(t)), failure(() => xml.parseXml(t))]),
    };
  }, [texts, malformed]);
  r.agree.forEach(([refs, want, unmarked, sameShape], i) => {
    assert.deepEqual(refs, want, texts[i]);
    assert.ok(unmarked && sameShape, texts[i]);
  });
  assert.deepEqual(r.agree.map(([refs]) => refs.length), [2, 1, 1, 1, 1]);
  r.errors.forEach(([ours, parser], i) => {
    assert.match(ours ?? '', /^XML 结构错误：/, malformed[i]);
    assert.equal(ours, parser, malformed[i]);
  });
});

test('a long outline is read in slices, the page taking its turns between them', async () => {
  const r = await ctx.page.evaluate(async () => {
    const { scanXml } = await import('/ui/js/ofd/xml-scan.js');
    let turns = 0;
    let done = false;
    const other = new MessageChannel();
    other.port1.onmessage = () => { if (!done) { turns += 1; other.port2.postMessage(0); } };
    other.port2.postMessage(0);
    let turnsAtEnd = 0;
    // a slice of no time at all: the reading gives way at every look at the clock
    await scanXml(`<R>${'<E/>'.repeat(5000)}</R>`, { open() {}, close(name) { if (name === 'R') turnsAtEnd = turns; } }, { sliceMs: -1 });
    done = true;
    return turnsAtEnd;
  });
  assert.ok(r >= 5, `${r} turns of the page's other tasks`);
});

test('an outline whose element text is found in a comment first is read from the parsed tree', async () => {
  const outlines = '<ofd:Outlines><ofd:OutlineElem Title="真的"><ofd:Actions><ofd:Action><ofd:Goto><ofd:Dest PageID="1"/></ofd:Goto></ofd:Action></ofd:Actions></ofd:OutlineElem></ofd:Outlines>';
  const r = await parse(ofdFixture({ commonExtra: '<!-- <ofd:Outlines><ofd:OutlineElem Title="假的"/></ofd:Outlines> -->', rootExtra: outlines }));
  assert.deepEqual(r.outline, [{ title: '真的', page: 0, open: true, children: [] }]);
});
