// Kind detection, base names and the status lines of an opened document.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { detectKind, baseName } from '../../../ui/js/app/doc-kind.js';
import { docStatusPieces, formatMM } from '../../../ui/js/app/doc-status.js';

const bytes = (s) => Uint8Array.from(Buffer.from(s, 'latin1'));

test('the content decides the kind, the name is the fallback', async (t) => {
  const cases = [
    ['PDF magic', bytes('%PDF-1.7'), 'x.bin', 'pdf'],
    ['ZIP magic', bytes('PK\x03\x04\x14'), 'x.bin', 'ofd'],
    ['".pdf" starting with PK opens as OFD', bytes('PK\x03\x04\x14'), 'renamed.pdf', 'ofd'],
    ['".ofd" starting with %PDF opens as PDF', bytes('%PDF-1.4'), 'renamed.OFD', 'pdf'],
    ['four bytes: the name alone decides', bytes('%PDF'), 'a.ofd', 'ofd'],
    ['four bytes, PDF name', bytes('PK\x03\x04'), 'a.PDF', 'pdf'],
    ['no magic, known extension', bytes('hello world'), 'Report.Pdf', 'pdf'],
    ['neither magic nor extension', bytes('hello world'), 'notes.docx', null],
    ['no name at all', bytes('hello'), undefined, null],
    ['empty file', new Uint8Array(0), 'x.ofd', 'ofd'],
  ];
  for (const [name, b, fileName, kind] of cases) await t.test(name, () => assert.equal(detectKind(b, fileName), kind));
});

test('base names drop only a final .ofd or .pdf', () => {
  assert.deepEqual(
    ['发票.OFD', 'a.pdf.pdf', 'paper.Pdf', 'archive.zip', 'ofd', '.pdf'].map(baseName),
    ['发票', 'a.pdf', 'paper', 'archive.zip', 'ofd', ''],
  );
});

test('millimetres print as plain decimals', () => {
  assert.deepEqual([210, 209.9, 297.04, 215.89999999, 0, 1e-7, undefined].map(formatMM), ['210', '209.9', '297.04', '215.9', '0', '0', '0']);
});

// Engines as the status lines see them: format, page count, page sizes and meta.
const ofdLike = ({ pages = [{}, {}, {}], fonts = [], warnings = [] } = {}) => ({
  format: 'OFD',
  pageCount: pages.length,
  pageSize: (i) => (pages[i].w ? pages[i] : { w: 210, h: 297.5 }),
  meta: { title: '', fonts, fontWarnings: warnings },
});
const pdfLike = ({ pages, title = '' }) => ({
  format: 'PDF', pageCount: pages.length, pageSize: (i) => pages[i], meta: { title, drawnWith: 'pdf.js' },
});

test('status lines of an engine that reports its fonts', async (t) => {
  const fonts = [{ embedded: true }, { embedded: false }, { embedded: true }];
  await t.test('complete fonts', () => {
    assert.deepEqual(docStatusPieces(ofdLike({ fonts }), 42.4),
      ['OFD · 共 3 页', '210×297.5 mm', '内嵌字体 2 个', '解析 42 ms', '字体完整']);
  });
  await t.test('pages with areas of their own give the size of the page shown', () => {
    assert.equal(docStatusPieces(ofdLike({ pages: [{ w: 210, h: 140 }, { w: 210, h: 140.5 }], fonts }), 1)[1], '210×140 mm');
    assert.equal(docStatusPieces(ofdLike({ pages: [{ w: 210, h: 140 }, {}], fonts }), 1)[1], '页面尺寸不一');
  });
  await t.test('the font note counts completed fonts and packaged fonts replaced by system fonts', () => {
    const mixed = [
      { embedded: true }, { embedded: true, repaired: true }, { embedded: true, repaired: true },
      { embedded: false, file: 'Doc_0/Res/f4.ttf' }, { embedded: false },
    ];
    const cases = [
      [mixed, '内嵌字体 3 个（修复 2 个，替换 1 个）'],
      [[{ embedded: true, repaired: true }], '内嵌字体 1 个（修复 1 个）'],
      [[{ embedded: false, file: 'a.ttf' }], '内嵌字体 0 个（替换 1 个）'],
    ];
    for (const [f, note] of cases) assert.equal(docStatusPieces(ofdLike({ fonts: f }), 1)[2], note);
  });
  await t.test('missing fonts are the one warning piece', () => {
    const pieces = docStatusPieces(ofdLike({ warnings: ['宋体', '字体 7'] }), 3);
    assert.equal(pieces[2], '内嵌字体 0 个');
    assert.deepEqual(pieces[4], { text: '字体缺失：宋体、字体 7', warn: true });
  });
});

test('status lines of an engine that draws with its own library', async (t) => {
  const a4 = { w: 209.9, h: 297.04 };
  const cases = [
    ['same sizes, title', { pages: [a4, { w: 210.5, h: 297.9 }], title: 'A <b> & c' },
      ['PDF · 共 2 页', '209.9×297.04 mm', '解析 8 ms', 'pdf.js 渲染', '标题：A <b> & c']],
    ['sizes differing by more than 1 mm', { pages: [a4, { w: 148, h: 210 }] },
      ['PDF · 共 2 页', '页面尺寸不一', '解析 8 ms', 'pdf.js 渲染', '可正常阅读']],
    ['no pages', { pages: [] }, ['PDF · 共 0 页', '0×0 mm', '解析 8 ms', 'pdf.js 渲染', '可正常阅读']],
    ['long titles are cut to 40 characters', { pages: [a4], title: '标'.repeat(50) },
      ['PDF · 共 1 页', '209.9×297.04 mm', '解析 8 ms', 'pdf.js 渲染', `标题：${'标'.repeat(40)}`]],
  ];
  for (const [name, engine, expected] of cases) await t.test(name, () => assert.deepEqual(docStatusPieces(pdfLike(engine), 7.6), expected));
});
