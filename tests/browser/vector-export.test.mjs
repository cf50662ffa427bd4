// OFD documents exported as vector PDF in Chromium, read back by qpdf and poppler: text that
// pdftotext finds, embedded font subsets, exact page sizes with the view's turns, the
// outline as bookmarks, pictures for what PDF cannot say, and a cancelled export.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openBrowser, TEST_PAGE } from '../support/browser.mjs';
import { corpus, corpusSkip } from '../support/paths.mjs';
import { installVectorExport } from '../support/vector-pdf.mjs';
import { ofdFixture, pageXml, pathObject } from '../support/ofd-fixture.mjs';
import { objectWriter } from '../../tools/lib/ofd-objects.mjs';
import { buildTtf } from '../../tools/lib/ttf-build.mjs';
import { sampleGlyphs } from '../../tools/lib/sample-glyphs.mjs';
import { sampleImage } from '../../tools/make-sample-ofd.mjs';

const FONT = 3;
const IMAGE = 5;
const patternFill = '<ofd:FillColor Value="255 0 0"><ofd:Pattern Width="10" Height="10" XStep="10" YStep="10"><ofd:CellContent>'
  + pathObject({ id: 900, boundary: '0 0 10 10', data: 'M 0 0 L 5 0 L 5 5 C', attrs: 'Fill="true" Stroke="false"', inner: '<ofd:FillColor Value="0 0 0"/>' })
  + '</ofd:CellContent></ofd:Pattern></ofd:FillColor>';

// Three pages: A4 with text in the embedded font, lines, a curve and a picture; a small
// landscape page of its own size; a page whose tiled pattern PDF is not told here.
function threePages() {
  const o = objectWriter({ start: 10, font: FONT, image: IMAGE });
  const first = [
    o.text(20, 30, 7, '第三季度报告摘要', { fill: '30 90 160' }),
    o.text(20, 45, 4.2, '合计金额：1250.00 元'),
    o.path('20 50 170 0', 'M 0 0 L 170 0', { stroke: '30 90 160', width: 0.5, attrs: 'DashPattern="1 1"' }),
    o.path('20 60 100 40', 'M 0 20 B 30 0 70 40 100 20', { stroke: '200 30 30', width: 0.4 }),
    o.path('130 60 40 20', 'M 0 0 L 40 0 L 40 20 L 0 20 C', { fill: '0 160 0', attrs: 'Fill="true" Stroke="false" Alpha="128"' }),
    o.image('150 100 40 40'),
  ].join('');
  const second = o.text(10, 20, 6, '山川日月', { fill: '0 0 0' });
  const third = pathObject({ id: 950, boundary: '20 20 100 100', data: 'M 0 0 L 100 0 L 100 100 L 0 100 C', attrs: 'Fill="true" Stroke="false"', inner: patternFill });
  return ofdFixture({
    pages: [pageXml(first), pageXml(second, { area: '0 0 100 50' }), pageXml(third)],
    fonts: [{ id: FONT, name: 'Lumvo 示例字体', data: buildTtf(sampleGlyphs(), { familyName: 'Lumvo Sample', psName: 'LumvoSample' }) }],
    images: { [IMAGE]: sampleImage() },
    docInfo: '<ofd:Title>季度报告</ofd:Title><ofd:Author>王小明</ofd:Author>',
    bookmarks: [{ name: '第一章 摘要', page: 1, children: [{ name: '第一节 数字', page: 2 }] }, { name: '第二章 图案', page: 3 }],
  });
}

let ctx;
let dir;
before(async () => {
  const mounts = { '/fx/three.ofd': { body: threePages() } };
  if (corpus('ofd')) mounts['/fx/invoice.ofd'] = { body: readFileSync(join(corpus('ofd'), '发票示例.ofd')) };
  ctx = await openBrowser({ mounts });
  await ctx.page.goto(ctx.url(TEST_PAGE));
  await installVectorExport(ctx);
  dir = mkdtempSync(join(tmpdir(), 'lumvo-vector-'));
});
after(async () => {
  await ctx?.close();
  rmSync(dir, { recursive: true, force: true });
});

async function exportToFile(url, name, options) {
  const r = await ctx.page.evaluate(({ url, options }) => window.vectorPdf(url, options), { url, options });
  assert.equal(r.error, undefined, r.message);
  const file = join(dir, name);
  writeFileSync(file, Buffer.from(r.b64, 'base64'));
  return { ...r, file };
}

const run = (cmd, ...args) => execFileSync(cmd, args, { encoding: 'utf8' });

/** Rows of pdffonts: { name, type, emb, sub, uni }. */
function fontsOf(file) {
  return run('pdffonts', file).split('\n').slice(2).filter(Boolean).map((line) => {
    const cells = line.trim().split(/\s{2,}|\s(?=yes|no)/);
    const flags = line.match(/(yes|no)\s+(yes|no)\s+(yes|no)/);
    return { name: cells[0], type: line.slice(37, 55).trim(), emb: flags[1], sub: flags[2], uni: flags[3] };
  });
}

describe('the sample invoice', { skip: corpusSkip('ofd') }, () => {
  let out;
  before(async () => { out = await exportToFile('/fx/invoice.ofd', 'invoice.pdf'); });

  test('pdftotext gives the buyer, the seller and the amounts', () => {
    const text = run('pdftotext', out.file, '-');
    for (const expected of ['科游迈利有限公司', '杭州融易算企业管理咨询有限公司', '318.00', '300.00', '重庆增值税电子普通发票']) {
      assert.ok(text.includes(expected), `${expected} missing from:\n${text}`);
    }
    assert.equal(out.pictureFallbacks, 0);
  });

  test('qpdf finds no fault, the fonts are embedded subsets with ToUnicode maps', () => {
    assert.match(run('qpdf', '--check', out.file), /No syntax or stream encoding errors/);
    const fonts = fontsOf(out.file);
    assert.ok(fonts.length >= 1, 'no fonts listed');
    for (const f of fonts) {
      assert.deepEqual([f.emb, f.sub, f.uni], ['yes', 'yes', 'yes'], f.name);
      assert.match(f.name, /^[A-Z]{6}\+/);
    }
    assert.ok(readFileSync(out.file).length < 600_000, 'the invoice stays small');
  });

  test('the page is the document\'s exact size', () => {
    assert.match(run('pdfinfo', out.file), /Page size:\s+595\.27\d x 396\.8\d pts/);
  });
});

describe('a generated document', () => {
  let out;
  before(async () => { out = await exportToFile('/fx/three.ofd', 'three.pdf', { turns: [90, 0, 0] }); });

  test('page sizes are exact and the view\'s turn is kept', () => {
    const info = run('pdfinfo', '-f', '1', '-l', '3', out.file);
    const sizes = [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)/g)].map((m) => [Number(m[1]), Number(m[2])]);
    const pt = (mm) => (mm * 72) / 25.4;
    const expected = [[297, 210], [100, 50], [210, 297]];
    sizes.forEach(([w, h], i) => {
      assert.ok(Math.abs(w - pt(expected[i][0])) < 0.01 && Math.abs(h - pt(expected[i][1])) < 0.01, `page ${i + 1}: ${w} x ${h}`);
    });
    assert.equal(sizes.length, 3);
  });

  test('text in the embedded font is a TrueType subset that pdftotext reads', () => {
    const fonts = fontsOf(out.file);
    assert.ok(fonts.some((f) => /TrueType/.test(f.type) && /LumvoSample/.test(f.name) && f.emb === 'yes' && f.uni === 'yes'), JSON.stringify(fonts));
    const first = run('pdftotext', '-f', '1', '-l', '1', out.file, '-');
    assert.match(first, /第三季度报告摘要/);
    assert.match(first, /1250\.00/);
    assert.match(run('pdftotext', '-f', '2', '-l', '2', out.file, '-'), /山川日月/);
  });

  test('title, author and the outline with its targets survive', () => {
    const info = run('pdfinfo', out.file);
    assert.match(info, /Title:\s+季度报告/);
    assert.match(info, /Author:\s+王小明/);
    const json = JSON.parse(run('qpdf', '--json', '--json-key=outlines', out.file));
    const tree = (items) => items.map((o) => ({ title: o.title, page: o.destpageposfrom1, kids: tree(o.kids) }));
    assert.deepEqual(tree(json.outlines), [
      { title: '第一章 摘要', page: 1, kids: [{ title: '第一节 数字', page: 2, kids: [] }] },
      { title: '第二章 图案', page: 3, kids: [] },
    ]);
  });

  test('the page PDF cannot say is written as a picture and counted; the others carry no picture of the page', () => {
    assert.equal(out.pictureFallbacks, 1);
    const images = run('pdfimages', '-list', out.file).split('\n').slice(2).filter(Boolean).map((l) => l.trim().split(/\s+/));
    const byPage = (p) => images.filter((row) => Number(row[0]) === p);
    assert.deepEqual(byPage(3).map((row) => row[2]), ['image'], 'one picture of page 3');
    assert.ok(Number(byPage(3)[0][3]) > 1000, 'the picture covers the page');
    assert.deepEqual(byPage(1).map((row) => [row[3], row[4]]), [['64', '64'], ['64', '64']].slice(0, byPage(1).length));
    assert.ok(byPage(1).length >= 1);
    assert.deepEqual(byPage(2), []);
  });

  test('a cancelled export rejects with AbortError and leaves the sink aborted, not closed', async () => {
    const r = await ctx.page.evaluate(() => window.vectorPdf('/fx/three.ofd', { abortAfter: 1 }));
    assert.deepEqual([r.error, r.aborted, r.closed], ['AbortError', true, false]);
  });
});
