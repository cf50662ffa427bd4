// The OFD engine on crafted documents: work bounded per text, per page and per composite
// expansion (with the page saying it was cut), unusable numbers and page boxes, images that
// do not decode, broken drawing-parameter references, and package faults at opening.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { deflateRawSync } from 'node:zlib';
import { NS, ofdFixture, ofdPackage, pageXml, pathObject, textObject, imageObject, tinyPng, breakCentralRecord, ofdXml, declaredPng } from '../support/ofd-fixture.mjs';
import { genericRegion, jbig2File, pageInfo } from '../support/jbig2-fixture.mjs';
import { writeZip } from '../../tools/lib/zip-write.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => { ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

/**
 * Opens the package and renders page 0 with the given limits, on the page shown at 4 px/mm;
 * yields { counts of drawn elements, note, texts, ds (path data), svg size, logs } or { error }.
 */
function renderWith(bytes, limits = {}) {
  const url = ctx.serve(bytes);
  ctx.logs.length = 0;
  return ctx.page.evaluate(async ({ url, limits }) => {
    const { LIMITS } = await import('/ui/js/limits.js');
    const saved = { ...LIMITS };
    Object.assign(LIMITS, limits);
    const measure = CanvasRenderingContext2D.prototype.measureText;
    let measured = 0;
    CanvasRenderingContext2D.prototype.measureText = function (t) { measured++; return measure.call(this, t); };
    try {
      let doc;
      try { doc = await openDoc(url); } catch (e) { return { openError: e.message }; }
      const svg = await ofd.renderPage(doc, 0);
      await show(svg);
      return {
        size: [doc.pageW, doc.pageH],
        root: [svg.getAttribute('width'), svg.getAttribute('height'), svg.getAttribute('viewBox')],
        objects: svg.querySelectorAll('text, path, image').length,
        images: svg.querySelectorAll('image').length,
        texts: [...svg.querySelectorAll('text')].map((t) => t.textContent.length),
        xs: [...svg.querySelectorAll('text')].map((t) => t.getAttribute('x').split(' ').length),
        ds: [...svg.querySelectorAll('path')].map((p) => p.getAttribute('d')),
        transforms: [...svg.querySelectorAll('[transform]')].map((e) => e.getAttribute('transform')),
        note: svg.dataset.note ?? null,
        measured,
      };
    } finally {
      Object.assign(LIMITS, saved);
      CanvasRenderingContext2D.prototype.measureText = measure;
    }
  }, { url, limits });
}

const logged = (pattern) => ctx.logs.filter((l) => pattern.test(l.text)).length;

test('a huge text code is measured once per distinct character and cut at its budget', async () => {
  const long = '甲乙丙丁ABCD'.repeat(50000); // 400,000 characters, 8 distinct
  const page = pageXml(textObject({ text: long }) + textObject({ id: 2, text: '尾' }));
  const r = await renderWith(ofdFixture({ pages: [page] }), { objectChars: 5000, pageChars: 5002 });
  assert.deepEqual([r.texts, r.xs], [[5000, 1], [5000, 1]]);
  assert.ok(r.measured <= 9, `measured ${r.measured} times`);
  assert.equal(r.note, '本页文字过多，只绘制了其中一部分');
  const spent = await renderWith(ofdFixture({ pages: [page] }), { objectChars: 5000, pageChars: 5000 });
  assert.deepEqual(spent.texts, [5000], 'the page budget leaves the second object out');
});

test('self-referring and exploding composite units stay bounded; the rest of the page is drawn', async () => {
  const box = pathObject({ id: 1, data: 'M 0 0 L 5 5' });
  const ref = (unit) => `<ofd:CompositeObject ID="9" ResourceID="${unit}" Boundary="0 0 10 10"/>`;
  const unit = (id, content) => `<ofd:CompositeGraphicUnit ID="${id}" Width="10" Height="10"><ofd:Content>${content}</ofd:Content></ofd:CompositeGraphicUnit>`;
  const selfRef = unit(50, box + ref(50).repeat(10));
  // 60 → ten 61 → ten 62 … : 10^6 paths if nothing stopped it.
  const fan = [60, 61, 62, 63, 64, 65].map((id) => unit(id, id === 65 ? box : ref(id + 1).repeat(10))).join('');
  const publicExtra = `<ofd:CompositeGraphicUnits>${selfRef}${fan}</ofd:CompositeGraphicUnits>`;
  const tail = pathObject({ id: 2, data: 'M 1 1 L 9 9' });

  const loop = await renderWith(ofdFixture({ pages: [pageXml(ref(50) + tail)], publicExtra }));
  assert.deepEqual([loop.objects, loop.note], [2, null], 'the unit once, then the path after it');
  assert.equal(logged(/复合对象引用自身/), 1);

  const burst = await renderWith(ofdFixture({ pages: [pageXml(ref(60) + tail)], publicExtra }), { pageObjects: 300 });
  assert.ok(burst.objects < 300, `${burst.objects} objects drawn`);
  assert.equal(burst.note, '本页内容过多，只绘制了前 300 个对象');
  assert.equal(logged(/页面内容已截断/), 1);
});

test('a page with more objects than its budget draws the budget and says so', async () => {
  const many = Array.from({ length: 120 }, (_, i) => textObject({ id: i + 1, text: `第${i}行`, y: 10 + i })).join('');
  const r = await renderWith(ofdFixture({ pages: [pageXml(many)] }), { pageObjects: 100 });
  assert.deepEqual([r.objects, r.note], [100, '本页内容过多，只绘制了前 100 个对象']);
  const fits = await renderWith(ofdFixture({ pages: [pageXml(many)] }), { pageObjects: 120 });
  assert.deepEqual([fits.objects, fits.note], [120, null]);
});

test('unusable page boxes fall back to the default size; every number in the SVG stays valid', async () => {
  const cases = [
    ['-210 -297 -210 -297', null, [210, 297]],
    ['0 0 1e308 1e308', null, [210, 297]],
    ['0 0 100 50', '0 0 -5 20', [100, 50]],
    ['0 0 NaN 5', '0 0 1e308 20', [210, 297]],
  ];
  for (const [docBox, pageBox, size] of cases) {
    const objects = pathObject({ data: 'M 0 0 L 1e21 5 L 5 -1e300 L 3 3' }) + pathObject({ id: 3, attrs: 'CTM="1e300 0 0 1e300 0 0"', boundary: '1e308 0 1 1' });
    const r = await renderWith(ofdFixture({ pages: [pageXml(objects, { area: pageBox ?? '' })], box: docBox }));
    assert.deepEqual(r.size, size, docBox);
    const numbers = [...r.root, ...r.ds, ...r.transforms].join(' ');
    assert.doesNotMatch(numbers, /Infinity|NaN|e\+|\d\.\d+\.\d/, numbers);
    assert.equal(r.ds.length, 2);
    assert.ok(r.ds.every((d) => /^M[-\d. ]+(L[-\d. ]+)*$/.test(d)), r.ds.join('\n'));
  }
  assert.ok(logged(/页面尺寸无效/) >= 1);
});

test('an image declaring more pixels than the budget is left out; the text beside it is drawn and the page says so', async () => {
  const bombs = [
    ['JBIG2 60000 × 60000', { file: 'scan.jb2', data: jbig2File([pageInfo(60000, 60000), genericRegion(1, 60000, 60000, new Array(1500).fill(0))]) }],
    ['PNG 20000 × 20000', declaredPng(20000, 20000)],
  ];
  for (const [name, bomb] of bombs) {
    const objects = imageObject({ resource: 5 }) + textObject({ text: '扫描件说明' }) + imageObject({ id: 301, resource: 6, boundary: '0 0 5 5' });
    const r = await renderWith(ofdFixture({ pages: [pageXml(objects)], images: { 5: bomb, 6: tinyPng() } }));
    assert.deepEqual([r.images, r.texts], [1, [5]], name);
    assert.equal(r.note, '本页有图片过大（超过 7500 万像素），未绘制', name);
    assert.equal(logged(/图片过大，已略过/), 1, name);
  }
});

test('an image the web view cannot decode is left out and noted once', async () => {
  const garbage = Buffer.from('\x89PNG\r\n\x1a\n this is not a picture');
  const objects = imageObject({ resource: 5 }) + imageObject({ id: 301, resource: 5, boundary: '50 50 10 10' }) + imageObject({ id: 302, resource: 6, boundary: '0 0 5 5' });
  const r = await renderWith(ofdFixture({ pages: [pageXml(objects)], images: { 5: garbage, 6: tinyPng() } }));
  // The elements go once the web view gives up on them; the good picture stays.
  await ctx.page.waitForFunction(() => document.querySelectorAll('#shown image').length === 1);
  assert.ok(r.objects >= 1);
  assert.equal(logged(/图片无法解码/), 1);
});

test('a missing or cyclic DrawParam reference is noted once, whatever the number of objects', async () => {
  const params = '<ofd:DrawParams><ofd:DrawParam ID="1" Relative="2" LineWidth="3"/><ofd:DrawParam ID="2" Relative="1" Cap="Round"/></ofd:DrawParams>';
  const objects = Array.from({ length: 40 }, (_, i) => pathObject({ id: i + 1, attrs: `DrawParam="${i % 2 ? '404' : '1'}"` })).join('');
  const r = await renderWith(ofdFixture({ pages: [pageXml(objects)], publicExtra: params }));
  assert.equal(r.ds.length, 40);
  assert.equal(logged(/DrawParam/), 2, ctx.logs.map((l) => l.text).join('\n'));
  const widths = await ctx.page.evaluate(() => [...document.querySelectorAll('#shown path')].slice(0, 2).map((p) => [p.getAttribute('stroke-width'), p.getAttribute('stroke-linecap')]));
  assert.deepEqual(widths, [['3', 'round'], ['0.353', 'butt']], 'the cycle still gives its parameters');
});

test('opening names the entry at fault, never "缺少 OFD.xml" for an OFD.xml that is there', async () => {
  const good = ofdFixture({ pages: [pageXml(textObject({ text: '页' }))] });
  const bomb = deflateRawSync(Buffer.alloc(8 * 1024 * 1024, 0x20));
  const entriesOf = (over) => {
    const files = { 'OFD.xml': ofdXml(), 'Doc_0/Document.xml': '', ...over };
    return Object.entries(files).map(([name, v]) => (typeof v === 'string' ? { name, data: v } : { name, ...v }));
  };
  const cases = [
    [writeZip(entriesOf({ 'OFD.xml': { body: bomb, size: 100 } })), '条目 OFD.xml 解压后超过其声明的大小（100 字节），已停止解压'],
    [writeZip(entriesOf({ 'OFD.xml': { data: ofdXml(), flags: 1 } })), '条目 OFD.xml 已加密，无法读取'],
    [breakCentralRecord(good, 0), 'ZIP 目录已损坏，找不到 OFD.xml'],
    [ofdPackage({ 'a.txt': 'x' }), '缺少 OFD.xml，不是标准 OFD 文件'],
  ];
  for (const [bytes, message] of cases) {
    const url = ctx.serve(bytes);
    assert.equal(await ctx.page.evaluate((url) => failure(openDoc(url)), url), message);
  }
});

test('a UTF-16 OFD.xml and a GBK page open and show their text', async () => {
  const utf16 = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(ofdXml().replace('UTF-8', 'UTF-16'), 'utf16le')]);
  const gbkPage = Buffer.concat([
    Buffer.from(`<?xml version="1.0" encoding="GBK"?><ofd:Page xmlns:ofd="${NS}"><ofd:Content><ofd:Layer ID="1"><ofd:TextObject ID="1" Boundary="0 0 50 10"><ofd:TextCode X="0" Y="5">`),
    Buffer.from([0xd6, 0xd0, 0xce, 0xc4]), // 中文
    Buffer.from('</ofd:TextCode></ofd:TextObject></ofd:Layer></ofd:Content></ofd:Page>'),
  ]);
  const bytes = ofdFixture({ files: { 'OFD.xml': utf16, 'Doc_0/Pages/Page_0/Content.xml': gbkPage } });
  const url = ctx.serve(bytes);
  const text = await ctx.page.evaluate(async (url) => (await ofd.renderPage(await openDoc(url), 0)).querySelector('text').textContent, url);
  assert.equal(text, '中文');
});
