// Pages drawn as their producers meant them: paint flags and visibility, the even-odd
// rule, condensed text (HScale with DeltaX), JBIG2 images, and references to drawing
// parameters that are not there. Small generated fixtures, and corpus documents where
// they show the fault.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ofdFixture, pageXml, textObject, pathObject } from '../support/ofd-fixture.mjs';
import { corpusSkip } from '../support/paths.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => { ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

const corpusUrl = (name) => `/corpus/ofd/${encodeURIComponent(name)}`;

/** Renders page `index` of a document at a URL, shows it (1 mm = 4 px) and yields the drawn paths' paints. */
function renderShown(url, index = 0) {
  return ctx.page.evaluate(async ({ url, index }) => {
    const doc = await openDoc(url);
    const svg = await ofd.renderPage(doc, index);
    const paths = [...svg.querySelectorAll('path')].filter((p) => !p.closest('clipPath'))
      .map((p) => [p.getAttribute('fill'), p.getAttribute('stroke'), p.getAttribute('fill-rule')]);
    await window.show(svg);
    const texts = [...svg.querySelectorAll('text')].map((t) => [t.getAttribute('fill'), t.getAttribute('stroke')]);
    return { paths, texts, clipRules: [...svg.querySelectorAll('clipPath path')].map((p) => p.getAttribute('clip-rule')) };
  }, { url, index });
}

const SQUARE = 'M 0 0 L 10 0 L 10 10 L 0 10 C';

test('paint flags of paths and text: Stroke="false" and Fill="false" turn a paint off, Stroke="true" strokes black, Visible="false" hides', async () => {
  const red = '<ofd:FillColor Value="255 0 0"/>';
  const blue = '<ofd:StrokeColor Value="0 0 255"/>';
  const cases = [
    // [attributes, colours, expected fill and stroke]
    ['Stroke="false"', '', ['none', 'none']],
    ['Stroke="false" Fill="true"', red, ['rgb(255,0,0)', 'none']],
    ['Stroke="false"', blue, ['none', 'none']],
    ['Fill="false"', red, ['none', '#000000']],
    ['Stroke="true"', red, ['rgb(255,0,0)', '#000000']],
    ['', red, ['rgb(255,0,0)', 'none']],
    ['', '', ['none', '#000000']],
    ['', blue, ['none', 'rgb(0,0,255)']],
  ];
  const objects = cases.map(([attrs, inner], i) => pathObject({ id: i + 1, data: SQUARE, attrs, inner })).join('')
    + pathObject({ id: 50, data: SQUARE, attrs: 'Visible="false"', inner: red })
    + textObject({ id: 51, text: '隐', attrs: 'Visible="FALSE"' })
    + '<ofd:ImageObject ID="52" ResourceID="5" Boundary="0 0 5 5" Visible="false"/>';
  const textCases = [
    ['Fill="false"', '', ['none', null]],
    ['Stroke="true"', '', ['#000000', '#000000']],
    ['Stroke="false"', blue, ['#000000', null]],
    ['', blue, ['#000000', 'rgb(0,0,255)']],
  ];
  const texts = textCases.map(([attrs, inner], i) => textObject({ id: 60 + i, text: '字', attrs, inner })).join('');
  const r = await renderShown(ctx.serve(ofdFixture({ pages: [pageXml(objects + texts)] })));
  assert.deepEqual(r.paths.map(([fill, stroke]) => [fill, stroke]), cases.map((c) => c[2]));
  assert.deepEqual(r.texts, textCases.map((c) => c[2]));
  const drawn = await ctx.page.evaluate(() => document.querySelectorAll('#shown text, #shown image').length);
  assert.equal(drawn, textCases.length, 'invisible text and images are not drawn');
});

test('even-odd rings keep their holes, in fills and in clips; nonzero fills them', async () => {
  const ring = 'M 0 0 L 30 0 L 30 30 L 0 30 C M 10 10 L 20 10 L 20 20 L 10 20 C';
  const fill = '<ofd:FillColor Value="0 0 0"/>';
  const clip = `<ofd:Clips><ofd:Clip><ofd:Area><ofd:Path Boundary="0 0 30 30" Rule="Even-Odd"><ofd:AbbreviatedData>${ring}</ofd:AbbreviatedData></ofd:Path></ofd:Area></ofd:Clip></ofd:Clips>`;
  const objects = pathObject({ id: 1, boundary: '10 10 30 30', data: ring, attrs: 'Rule="Even-Odd" Fill="true" Stroke="false"', inner: fill })
    + pathObject({ id: 2, boundary: '50 10 30 30', data: ring, attrs: 'Fill="true" Stroke="false"', inner: fill })
    + pathObject({ id: 3, boundary: '90 10 30 30', data: 'M 0 0 L 30 0 L 30 30 L 0 30 C', attrs: 'Fill="true" Stroke="false"', inner: clip + fill });
  const r = await renderShown(ctx.serve(ofdFixture({ pages: [pageXml(objects)] })));
  assert.deepEqual(r.paths.map((p) => p[2]), ['evenodd', 'nonzero', 'nonzero']);
  assert.deepEqual(r.clipRules, ['evenodd']);
  const [evenHole, evenRing, nonzeroHole, clipHole, clipRing] = await ctx.pixelsAt([[25, 25], [12, 12], [65, 25], [105, 25], [92, 12]]);
  assert.ok(evenHole[0] > 200 && clipHole[0] > 200, `holes stay white: ${evenHole} ${clipHole}`);
  assert.ok(evenRing[0] < 60 && clipRing[0] < 60 && nonzeroHole[0] < 60, `ink: ${evenRing} ${clipRing} ${nonzeroHole}`);
});

/** Page positions (mm) where each character of the first text element starts and ends, for text in the page's own space. */
function charExtents(url, index, pick) {
  return ctx.page.evaluate(async ({ url, index, pick }) => {
    const doc = await openDoc(url);
    const svg = await ofd.renderPage(doc, index);
    await window.show(svg);
    const text = [...document.querySelectorAll('#shown text')].find((t) => t.textContent === pick);
    const root = document.getElementById('shown');
    const m = root.getScreenCTM().inverse().multiply(text.getScreenCTM());
    const at = (p) => new DOMPoint(p.x, p.y).matrixTransform(m).x;
    return [...Array(text.getNumberOfChars()).keys()].map((i) => [at(text.getStartPositionOfChar(i)), at(text.getEndPositionOfChar(i))]);
  }, { url, index, pick });
}

test('HScale narrows the glyphs only: characters stand where X and DeltaX put them', async () => {
  const objects = textObject({ boundary: '20 10 100 20', text: '一二三', x: 5, y: 10, code: 'DeltaX="10 10"', attrs: 'Size="8" HScale="0.5"' })
    + textObject({ boundary: '20 40 100 20', text: 'ab', x: 5, y: 10, attrs: 'Size="8" HScale="0.5"' });
  const url = ctx.serve(ofdFixture({ pages: [pageXml(objects)] }));
  const cjk = await charExtents(url, 0, '一二三');
  assert.deepEqual(cjk.map(([start]) => Math.round(start * 100) / 100), [25, 35, 45]);
  for (const [start, end] of cjk) assert.ok(Math.abs(end - start - 4) < 0.05, `glyph width ${end - start} is half the size`);
  // Without a gap the next character follows the narrowed measured advance of the one before.
  const [a, b] = await charExtents(url, 0, 'ab');
  const advance = await ctx.page.evaluate(() => { const c = document.createElement('canvas').getContext('2d'); c.font = '8px "SimSun", serif'; return c.measureText('a').width; });
  assert.ok(Math.abs(b[0] - a[0] - advance / 2) < 1e-3, `${a} then ${b}, advance ${advance}`);
});

test('n.ofd: the condensed red-header title spans its boundary', { skip: corpusSkip('ofd') }, async () => {
  const chars = await charExtents(corpusUrl('n.ofd'), 0, '测试符路桥区卫生局文件');
  const width = chars[chars.length - 1][1] - chars[0][0];
  assert.ok(Math.abs(chars[0][0] - 39.14) < 0.05, `starts at its boundary: ${chars[0][0]}`);
  assert.ok(Math.abs(width - 133.71) / 133.71 < 0.02, `spans ${width} mm of its 133.71 mm boundary`);
});

test('ano.ofd: invisible link annotations draw no boxes over the contents lines', { skip: corpusSkip('ofd') }, async () => {
  for (const index of [1, 2]) {
    await renderShown(corpusUrl('ano.ofd'), index);
    // The right edge of the first link box of page 2 (x 185.226, y 34.7 to 43.1) lies beside the text.
    const edge = await ctx.pixelsAt(Array.from({ length: 16 }, (_, i) => [185.226, 35 + i * 0.5]));
    assert.ok(edge.every(([R, G, B]) => R > 200 && G > 200 && B > 200), `page ${index + 1}: ${JSON.stringify(edge)}`);
  }
});

test('a reference to a DrawParam that is not there is noted once per document at debug level', async () => {
  const objects = `<ofd:PageBlock DrawParam="77">${pathObject({ id: 1 })}</ofd:PageBlock>${pathObject({ id: 2, attrs: 'DrawParam="78"' })}`;
  const url = ctx.serve(ofdFixture({ pages: [pageXml(objects), pageXml(objects)] }));
  const from = ctx.logs.length;
  const strokes = await ctx.page.evaluate(async (url) => {
    const doc = await openDoc(url);
    const pages = [await ofd.renderPage(doc, 0), await ofd.renderPage(doc, 1)];
    return pages.flatMap((svg) => [...svg.querySelectorAll('path')].map((p) => p.getAttribute('stroke')));
  }, url);
  assert.deepEqual(strokes, ['#000000', '#000000', '#000000', '#000000']);
  const lines = ctx.logs.slice(from).filter((l) => l.text.includes('DrawParam'));
  assert.deepEqual(lines.map((l) => l.type), ['debug']);
});

const jbig2Skip = corpusSkip('ofd');

test('JBIG2: 1.ofd and no_page_container.ofd draw their QR codes inside the image box', { skip: jbig2Skip }, async () => {
  for (const [file, [x, y]] of [['1.ofd', [8.5, 3.5]], ['no_page_container.ofd', [8.5, 4]]]) {
    await renderShown(corpusUrl(file));
    const inside = await ctx.pixelsAt(Array.from({ length: 400 }, (_, i) => [x + 0.5 + (i % 20) * 0.95, y + 0.5 + Math.floor(i / 20) * 0.95]));
    const dark = inside.filter(([R]) => R < 100).length;
    assert.ok(dark > 100 && dark < 300, `${file}: ${dark} of 400 samples dark`);
    const beside = await ctx.pixelsAt([[x - 1, y + 10], [x + 10, y + 21]]);
    assert.ok(beside.every(([R]) => R > 200), `${file}: white outside the box ${JSON.stringify(beside)}`);
  }
});

test('JBIG2: the file format in both organisations and the bare embedded stream decode alike', { skip: jbig2Skip }, async () => {
  const r = await ctx.page.evaluate(async (url) => {
    const jb = await import('/ui/js/ofd/jbig2.js');
    const doc = await openDoc(url);
    const file = await doc.zip.read('Doc_0/Res/image_78.jb2');
    const { stream, segments } = jb.jbig2Stream(file);
    // The same segments in random-access organisation: all headers, then all data.
    const headers = segments.map((s) => stream.subarray(s.dataAt - s.size, s.dataAt));
    const datas = segments.map((s) => stream.subarray(s.dataAt, s.dataAt + s.length));
    const eof = Uint8Array.of(0, 0, 0, 99, 51, 0, 1, 0, 0, 0, 0);
    const random = new Blob([file.subarray(0, 8), Uint8Array.of(0x00, 0, 0, 0, 1), ...headers, eof, ...datas]);
    const pixels = async (bytes) => {
      const bmp = await createImageBitmap(await jb.jbig2ToPng(bytes));
      const c = new OffscreenCanvas(bmp.width, bmp.height).getContext('2d');
      c.drawImage(bmp, 0, 0);
      const data = c.getImageData(0, 0, bmp.width, bmp.height).data;
      let dark = 0;
      let sum = 0;
      for (let i = 0; i < data.length; i += 4) { if (data[i] < 128) dark++; sum = (sum * 31 + (data[i] < 128 ? 1 : 0)) >>> 0; }
      return { size: [bmp.width, bmp.height], dark, sum };
    };
    const failure = await jb.jbig2ToPng(Uint8Array.of(1, 2, 3)).then(() => null, (e) => e.message);
    return {
      sequential: await pixels(file),
      random: await pixels(new Uint8Array(await random.arrayBuffer())),
      embedded: await pixels(stream),
      detected: [jb.isJbig2(undefined, 'GBIG2', 'a.bin'), jb.isJbig2(undefined, 'jb2', 'a.bin'), jb.isJbig2(file, '', 'a.bin'), jb.isJbig2(stream, 'PNG', 'a.png')],
      failure,
    };
  }, corpusUrl('1.ofd'));
  assert.deepEqual(r.sequential.size, [100, 100]);
  assert.ok(r.sequential.dark > 2000, `dark modules: ${r.sequential.dark}`);
  assert.deepEqual(r.random, r.sequential);
  assert.deepEqual(r.embedded, r.sequential);
  assert.deepEqual(r.detected, [true, true, true, false]);
  assert.equal(r.failure, 'JBIG2 图像缺少页面信息');
});
