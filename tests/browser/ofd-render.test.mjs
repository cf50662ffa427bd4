// The page renderer in Chromium: frame and rotation, painting order, text placement,
// fonts named, paths, colours, dashes, images and their shared object URLs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ofdFixture, pageXml, textObject, pathObject, imageObject, tinyPng } from '../support/ofd-fixture.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => { ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

/**
 * Renders page `index` of the package; yields { svg (outer markup), nodes: [{tag, attrs, text}],
 * warnings, error } where nodes are the drawn objects' elements in order.
 */
function render(bytes, { index = 0, rotation = 0 } = {}) {
  const url = ctx.serve(bytes);
  return ctx.page.evaluate(async ({ url, index, rotation }) => {
    const doc = await openDoc(url);
    let svg;
    try { svg = await ofd.renderPage(doc, index, rotation); } catch (e) { return { error: e.message }; }
    const attrs = (el) => Object.fromEntries([...el.attributes].map((a) => [a.name, a.value]));
    const root = svg.querySelector(':scope > g[transform*="rotate"]') || svg;
    const nodes = [...root.children].filter((el) => el.tagName !== 'rect').map((el) => ({
      tag: el.tagName, attrs: attrs(el), text: el.textContent,
      children: [...el.children].map((c) => ({ tag: c.tagName, attrs: attrs(c), text: c.textContent, spans: [...c.children].map(attrs) })),
    }));
    return { root: attrs(svg), first: svg.firstElementChild.outerHTML, group: root === svg ? null : attrs(root), nodes, warnings: [...doc.fontWarnings] };
  }, { url, index, rotation });
}

test('page failures: index out of range, missing and malformed page files', async () => {
  const bytes = ofdFixture({ pages: [pageXml(), '<Page><Content>', ''] });
  const cases = [[3, '页索引越界'], [-1, '页索引越界'], [2, '页面内容缺失：Doc_0/Pages/Page_2/Content.xml']];
  for (const [index, message] of cases) assert.deepEqual(await render(bytes, { index }), { error: message });
  assert.match((await render(bytes, { index: 1 })).error, /^XML 结构错误：/);
  const missing = ofdFixture({ files: { 'Doc_0/Pages/Page_0/Content.xml': null } });
  assert.deepEqual(await render(missing), { error: '页面内容缺失：Doc_0/Pages/Page_0/Content.xml' });
});

test('rotation frames: canvas size, pixel size, white sheet outside the turned group', async () => {
  const bytes = ofdFixture({ pages: [pageXml(pathObject())] });
  const r90 = await render(bytes, { rotation: 90 });
  assert.deepEqual(
    [r90.root.viewBox, r90.root.width, r90.root.height, r90.root['data-rotation'], r90.root['data-page'], r90.root.preserveAspectRatio],
    ['0 0 297 210', '1122.5196850393702', '793.7007874015749', '90', '0', 'xMidYMid meet']);
  assert.equal(r90.first, '<rect x="0" y="0" width="297" height="210" fill="#ffffff"></rect>');
  assert.deepEqual(r90.group, { transform: 'translate(297 0) rotate(90)' });
  const cases = [[-90, 'translate(0 210) rotate(270)', '0 0 297 210'], [180, 'translate(210 297) rotate(180)', '0 0 210 297'], [270, 'translate(0 210) rotate(270)', '0 0 297 210']];
  for (const [rotation, transform, viewBox] of cases) {
    const r = await render(bytes, { rotation });
    assert.deepEqual([r.group.transform, r.root.viewBox], [transform, viewBox], String(rotation));
  }
  const r0 = await render(bytes);
  assert.deepEqual([r0.group, r0.root['data-rotation'], r0.nodes.map((n) => n.tag)], [null, '0', ['path']]);
});

test('objects paint in document order whatever their kind, nested layers included', async () => {
  const objects = pathObject({ id: 1, attrs: 'LineWidth="1"' }) + textObject({ text: 'A' })
    + '<ofd:PageBlock>' + imageObject() + pathObject({ id: 2, attrs: 'LineWidth="2"' }) + '</ofd:PageBlock>';
  const r = await render(ofdFixture({ pages: [pageXml(objects)], images: { 5: tinyPng() } }));
  assert.deepEqual(r.nodes.map((n) => [n.tag, n.attrs['stroke-width'] ?? '']), [['path', '1'], ['g', ''], ['image', ''], ['path', '2']]);
});

test('text placement: DeltaX with groups, measured advances, rounding, one-character codes', async () => {
  const objects = textObject({ text: 'ABCDEF', x: 10, y: 20, code: 'DeltaX="g 3 2.5 1.2"', attrs: 'Size="5"' })
    + textObject({ text: 'Q', x: 3.14159, code: 'DeltaX="9 9"' })
    + textObject({ text: '𠀀字', x: 1, code: 'DeltaX="1.23456"' });
  const r = await render(ofdFixture({ pages: [pageXml(objects)] }));
  const [abc, q, wide] = r.nodes.map((n) => n.children[0]);
  const xs = abc.attrs.x.split(' ').map(Number);
  assert.deepEqual(xs.slice(0, 5), [10, 12.5, 15, 17.5, 18.7]);
  const advanceE = await ctx.page.evaluate(() => { const c = document.createElement('canvas').getContext('2d'); c.font = '5px "SimSun", serif'; return c.measureText('E').width; });
  assert.ok(Math.abs(xs[5] - (18.7 + advanceE)) < 1e-4, `${xs[5]} vs ${18.7 + advanceE}`);
  assert.deepEqual([abc.text, abc.attrs.y, abc.attrs['font-size'], abc.attrs['xml:space'], abc.attrs['letter-spacing'], abc.attrs.fill], ['ABCDEF', '20', '5', 'preserve', '0', '#000000']);
  assert.deepEqual([q.attrs.x, q.attrs['font-size']], ['3.1416', '3.5']);
  assert.deepEqual([wide.attrs.x, wide.text], ['1 2.2346', '𠀀字']);
});

test('vertical text, HScale, weight, italic and stroke', async () => {
  const objects = textObject({ text: '竖排字', x: 5, y: 10, attrs: 'CharDirection="1" Size="4"' })
    + textObject({ text: '上下', y: 10, code: 'DeltaY="6"', attrs: 'CharDirection="1"' })
    + textObject({ text: 'w', attrs: 'HScale="0" Weight="700" Italic="TRUE"', inner: '<ofd:StrokeColor Value="0 0 255"/><ofd:FillColor Value="FF0000"/>' })
    + textObject({ text: 'h', boundary: '10 20 5 5', attrs: 'HScale="0.5" Weight="0" CTM="2 0 0 2 1 1"' });
  const r = await render(ofdFixture({ pages: [pageXml(objects)] }));
  const [v, v2, w, h] = r.nodes;
  assert.deepEqual(v.children[0].spans, [{ x: '5', y: '10' }, { x: '5', y: '14' }, { x: '5', y: '18' }]);
  assert.deepEqual(v.children[0].text, '竖排字');
  assert.deepEqual(v2.children[0].spans.map((s) => s.y), ['10', '16']);
  assert.equal(w.attrs.transform, 'translate(0 0) matrix(1 0 0 1 0 0)');
  assert.deepEqual([w.children[0].attrs['font-weight'], w.children[0].attrs['font-style'], w.children[0].attrs.stroke, w.children[0].attrs['stroke-width'], w.children[0].attrs.fill],
    ['700', 'italic', 'rgb(0,0,255)', '0.05', '#FF0000']);
  assert.equal(h.attrs.transform, 'translate(10 20) matrix(2 0 0 2 1 1) scale(0.5 1)');
  assert.deepEqual([h.children[0].attrs['font-weight'], h.children[0].attrs['font-style'], h.children[0].attrs.stroke], [undefined, undefined, undefined]);
});

test('font lists and the warnings of fonts that are not embedded', async () => {
  const fonts = [{ id: 3, name: '宋体' }, { id: 7, name: '' }, { id: 8, name: 'Kai' }];
  const objects = textObject({ text: 'a', attrs: 'Font="3"' }) + textObject({ text: 'b', attrs: 'Font="3"' })
    + textObject({ text: 'c', attrs: 'Font="99"' }) + textObject({ text: 'd' })
    + textObject({ text: '', attrs: 'Font="7"' }) + '<ofd:TextObject ID="9" Font="8" Boundary="0 0 1 1"/>';
  const r = await render(ofdFixture({ pages: [pageXml(objects)], fonts }));
  const own = r.nodes[0].children[0].attrs['font-family'].match(/^"(ofd-f3-d\d+)"/)?.[1];
  assert.ok(own, 'font 3 is drawn with the family of its own Document');
  assert.deepEqual(r.nodes.map((n) => n.children[0].attrs['font-family']), [`"${own}", "宋体", "SimSun", serif`, `"${own}", "宋体", "SimSun", serif`, '"SimSun", serif', '"SimSun", serif']);
  assert.deepEqual(r.warnings, ['宋体', '字体 7', 'Kai']);
});

test('paths: paints, widths, caps, joins and dash patterns', async () => {
  const objects = [
    pathObject({ inner: '<ofd:FillColor Value="255 0 0"/>' }),
    pathObject({ attrs: 'Cap="Round" Join="BEVEL" DashPattern="3 2"' }),
    pathObject({ attrs: 'LineWidth="0.5" DashPattern="0 0"', inner: '<ofd:StrokeColor Value="0 0 0 128"/><ofd:FillColor Value="#00ff00"/>' }),
    pathObject({ boundary: '10 20 30 40', attrs: 'CTM="1 0 0 1 5 5" DashPattern="2 x"', inner: '<ofd:FillColor Value="128"/>' }),
    pathObject({ data: 'Z 1 2' }),
  ].join('');
  const r = await render(ofdFixture({ pages: [pageXml(objects)] }));
  const pick = (a) => [a.fill, a.stroke, a['stroke-width'], a['stroke-linecap'], a['stroke-linejoin'], a['stroke-dasharray'], a['fill-rule']];
  assert.deepEqual(r.nodes.map((n) => pick(n.attrs)), [
    ['rgb(255,0,0)', 'none', '0.353', 'butt', 'miter', undefined, 'nonzero'],
    ['none', '#000000', '0.353', 'round', 'bevel', '3 2', 'nonzero'],
    ['#00ff00', 'rgba(0,0,0,0.502)', '0.5', 'butt', 'miter', undefined, 'nonzero'],
    ['none', '#000000', '0.353', 'butt', 'miter', undefined, 'nonzero'],
  ]);
  assert.deepEqual([r.nodes[0].attrs.d, r.nodes[3].attrs.transform], ['M0.0000 0.0000L10.0000 10.0000', 'translate(10 20) matrix(1 0 0 1 5 5)']);
});

test('images: placement, one shared object URL across pages, missing resources draw nothing', async () => {
  const bytes = ofdFixture({
    pages: [pageXml(imageObject() + imageObject({ attrs: 'CTM="30 0 0 40 0 0"' }) + imageObject({ resource: 404 }) + imageObject({ resource: 6 })),
      pageXml(imageObject({ boundary: '0 0 1 1', attrs: 'CTM="0 1 -1 0 1 0"' }))],
    images: { 5: tinyPng(), 6: { file: 'gone.png', data: tinyPng() } },
    files: { 'Doc_0/Res/gone.png': null },
  });
  const url = ctx.serve(bytes);
  const r = await ctx.page.evaluate(async (url) => {
    const doc = await openDoc(url);
    const reads = [];
    const read = doc.zip.read;
    doc.zip.read = (n) => { reads.push(n); return read(n); };
    const a = await ofd.renderPage(doc, 0);
    const b = await ofd.renderPage(doc, 1, 90);
    const imgs = [...a.querySelectorAll('image'), ...b.querySelectorAll('image')];
    const loaded = await new Promise((ok) => { const i = new Image(); i.onload = () => ok(i.width); i.onerror = () => ok(-1); i.src = imgs[0].getAttribute('href'); });
    return {
      transforms: imgs.map((i) => i.getAttribute('transform')),
      hrefs: new Set(imgs.map((i) => i.getAttribute('href'))).size,
      xlink: imgs[0].getAttributeNS('http://www.w3.org/1999/xlink', 'href') === imgs[0].getAttribute('href'),
      box: ['x', 'y', 'width', 'height', 'preserveAspectRatio'].map((k) => imgs[0].getAttribute(k)),
      blob: imgs[0].getAttribute('href').startsWith('blob:'),
      reads: reads.filter((n) => n.endsWith('.png')), loaded,
    };
  }, url);
  assert.deepEqual(r.transforms, ['translate(10 20) matrix(30 0 0 40 0 0)', 'translate(10 20) matrix(30 0 0 40 0 0)', 'translate(0 0) matrix(0 1 -1 0 1 0)']);
  assert.deepEqual([r.hrefs, r.xlink, r.box, r.blob, r.loaded], [1, true, ['0', '0', '1', '1', 'none'], true, 1]);
  assert.deepEqual(r.reads, ['Doc_0/Res/image_5.png', 'Doc_0/Res/gone.png']);
  assert.ok(!ctx.logs.some((l) => l.text.includes('对象渲染失败')), 'a missing image is not logged');
});

test('a failing object is logged and skipped, the rest of the page still draws', async () => {
  const bytes = ofdFixture({
    pages: [pageXml(pathObject({ id: 1 }) + imageObject({ resource: 5 }) + pathObject({ id: 2 }))],
    images: { 5: tinyPng() },
  });
  // Method 12 for the image entry: its read fails.
  const broken = Buffer.from(bytes);
  const name = Buffer.from('Doc_0/Res/image_5.png');
  for (let at = broken.indexOf(name); at >= 0; at = broken.indexOf(name, at + 1)) {
    const sig = broken.readUInt32LE(at - 46);
    if (sig === 0x02014b50) broken.writeUInt16LE(12, at - 46 + 10);
  }
  const before = ctx.logs.length;
  const r = await render(broken);
  assert.deepEqual(r.nodes.map((n) => n.tag), ['path', 'path']);
  const line = ctx.logs.slice(before).find((l) => l.text.includes('对象渲染失败'));
  assert.ok(line && line.text.includes('ImageObject') && line.text.includes('编号 12'), JSON.stringify(line));
});

test('releasing a Document revokes its image object URLs', async () => {
  const url = ctx.serve(ofdFixture({ pages: [pageXml(imageObject())], images: { 5: tinyPng() } }));
  const r = await ctx.page.evaluate(async (url) => {
    const doc = await openDoc(url);
    const svg = await ofd.renderPage(doc, 0);
    const href = svg.querySelector('image').getAttribute('href');
    const fetchable = async () => { try { await (await fetch(href)).blob(); return true; } catch { return false; } };
    const beforeRelease = await fetchable();
    await ofd.releaseDocument(doc);
    return [beforeRelease, await fetchable(), doc.imageURLCache.size];
  }, url);
  assert.deepEqual(r, [true, false, 0]);
});
