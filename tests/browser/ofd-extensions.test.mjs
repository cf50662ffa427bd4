// What producers draw beyond plain page objects: templates, page areas, drawing parameters,
// colour spaces and alpha, clips, composite objects, annotations and seals.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  ofdFixture, pageXml, pathObject, imageObject, textObject, tinyPng, pngOf, NS,
  sesSignature, signatureFiles,
} from '../support/ofd-fixture.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => { ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

const RED = [255, 0, 0];
const BLUE = [0, 0, 255];
const WHITE = [255, 255, 255];
const near = (px, rgb, tol = 40) => rgb.every((v, i) => Math.abs(px[i] - v) <= tol);
const box = (x, y, w, h, rgb, id = 1) => pathObject({ id, boundary: `${x} ${y} ${w} ${h}`, data: `M 0 0 L ${w} 0 L ${w} ${h} L 0 ${h} C`, inner: `<ofd:FillColor Value="${rgb.join(' ')}"/>` });
const templateFile = (objects) => `<?xml version="1.0"?><ofd:Page xmlns:ofd="${NS}"><ofd:Content><ofd:Layer>${objects}</ofd:Layer></ofd:Content></ofd:Page>`;

/**
 * Renders page `index`; yields the drawn objects' stroke widths / ids as a flat list of
 * { tag, id (data from Boundary), attrs }, the svg's root attributes and console lines.
 */
async function render(bytes, { index = 0, show = false, rotation = 0 } = {}) {
  const url = ctx.serve(bytes);
  const before = ctx.logs.length;
  const r = await ctx.page.evaluate(async ({ url, index, show, rotation }) => {
    const doc = await openDoc(url);
    const svg = await ofd.renderPage(doc, index, rotation);
    const attrs = (el) => Object.fromEntries([...el.attributes].map((a) => [a.name, a.value]));
    const drawn = [...svg.querySelectorAll('path, text, image, svg svg')].filter((el) => !el.closest('defs'));
    const out = {
      root: attrs(svg),
      entries: doc.pages.map((p) => [p.w ?? null, p.h ?? null]),
      drawn: drawn.map((el) => ({ tag: el.tagName, attrs: attrs(el), text: el.textContent, clipped: Boolean(el.closest('[clip-path]')), opacity: el.closest('[opacity]')?.getAttribute('opacity') ?? null })),
      defs: [...svg.querySelectorAll('defs > *')].map((d) => d.tagName),
    };
    if (show) await window.show(svg);
    return out;
  }, { url, index, show, rotation });
  r.logs = ctx.logs.slice(before).map((l) => l.text);
  return r;
}

test('templates: backgrounds under the content in their order, foregrounds over it, a missing one skipped', async () => {
  const common = '<ofd:TemplatePage ID="10" BaseLoc="Tpls/T0.xml"/><ofd:TemplatePage ID="11" BaseLoc="Tpls/T1.xml" ZOrder="Foreground"/>'
    + '<ofd:TemplatePage ID="12" BaseLoc="Tpls/T2.xml"/>';
  const refs = '<ofd:Template TemplateID="11"/><ofd:Template TemplateID="12" ZOrder="Background"/><ofd:Template TemplateID="99"/><ofd:Template TemplateID="10"/>';
  const bytes = ofdFixture({
    commonExtra: common,
    pages: [pageXml(box(0, 0, 5, 5, RED, 2), { templates: refs })],
    files: {
      'Doc_0/Tpls/T0.xml': templateFile(box(1, 1, 1, 1, RED, 10)),
      'Doc_0/Tpls/T1.xml': templateFile(box(3, 3, 1, 1, RED, 11) + textObject({ text: '前景' })),
      'Doc_0/Tpls/T2.xml': templateFile(box(2, 2, 1, 1, RED, 12)),
    },
  });
  const r = await render(bytes);
  assert.deepEqual(r.drawn.map((d) => d.tag === 'path' ? d.attrs.transform.split(')')[0] : d.text), ['translate(2 2', 'translate(1 1', 'translate(0 0', 'translate(3 3', '前景']);
  assert.ok(r.logs.some((l) => l.includes('对象渲染失败') && l.includes('Template') && l.includes('99')), r.logs.join('\n'));
});

test('a page area overrides the document size for its page only', async () => {
  const bytes = ofdFixture({ pages: [pageXml(box(0, 0, 10, 10, RED), { area: '0 0 100 50' }), pageXml(box(0, 0, 10, 10, RED))] });
  const first = await render(bytes);
  assert.deepEqual([first.root.viewBox, first.entries], ['0 0 100 50', [[100, 50], [null, null]]]);
  const turned = await render(bytes, { rotation: 90 });
  assert.deepEqual([turned.root.viewBox, turned.root.width], ['0 0 50 100', String(50 * 96 / 25.4)]);
  assert.equal((await render(bytes, { index: 1 })).root.viewBox, '0 0 210 297');
});

test('drawing parameters: Relative inheritance from layers and objects, own attributes win, bad references skipped', async () => {
  const params = '<ofd:DrawParams><ofd:DrawParam ID="1" LineWidth="2" Join="Round"><ofd:StrokeColor Value="255 0 0"/><ofd:FillColor Value="0 0 255"/></ofd:DrawParam>'
    + '<ofd:DrawParam ID="2" Relative="1" Cap="Square" DashPattern="1 1"/><ofd:DrawParam ID="3" Relative="3"/></ofd:DrawParams>';
  const objects = pathObject({ id: 1 }) + pathObject({ id: 2, attrs: 'LineWidth="0.5" Cap="Butt" DashPattern="0"', inner: '<ofd:StrokeColor Value="0 255 0"/>' })
    + pathObject({ id: 3, attrs: 'Fill="true"' }) + textObject({ text: 'T' }) + textObject({ text: 'S', attrs: 'Stroke="true" Fill="false"' })
    + pathObject({ id: 4, attrs: 'DrawParam="3" LineWidth="4"' });
  const lostParams = '<ofd:Layer ID="9" DrawParam="404">' + pathObject({ id: 5, inner: '<ofd:FillColor Value="1 2 3"/>' }) + pathObject({ id: 6, attrs: 'Stroke="false"', inner: '<ofd:FillColor Value="1 2 3"/>' }) + '</ofd:Layer>';
  const page = pageXml(objects).replace('<ofd:Layer ID="1">', '<ofd:Layer ID="1" DrawParam="2">').replace('</ofd:Content>', `${lostParams}</ofd:Content>`);
  const r = await render(ofdFixture({ pages: [page], publicExtra: params }));
  const p = r.drawn.filter((d) => d.tag === 'path').map((d) => [d.attrs.stroke, d.attrs.fill, d.attrs['stroke-width'], d.attrs['stroke-linecap'], d.attrs['stroke-linejoin'], d.attrs['stroke-dasharray'] ?? null]);
  assert.deepEqual(p, [
    ['rgb(255,0,0)', 'none', '2', 'square', 'round', '1 1'],
    ['rgb(0,255,0)', 'none', '0.5', 'butt', 'round', null],
    ['rgb(255,0,0)', 'rgb(0,0,255)', '2', 'square', 'round', '1 1'],
    ['rgb(255,0,0)', 'none', '4', 'square', 'round', '1 1'],
    ['#000000', 'rgb(1,2,3)', '0.353', 'butt', 'miter', null],
    ['none', 'rgb(1,2,3)', '0.353', 'butt', 'miter', null],
  ]);
  const t = r.drawn.filter((d) => d.tag === 'text').map((d) => [d.attrs.fill, d.attrs.stroke ?? null]);
  // Fill="false" text is not filled; it strokes with the inherited stroke colour.
  assert.deepEqual(t, [['rgb(0,0,255)', null], ['none', 'rgb(255,0,0)']]);
  // A reference cycle is a failure; a reference to nothing only a note.
  assert.ok(r.logs.some((l) => l.includes('对象渲染失败') && l.includes('DrawParam') && l.includes('循环引用')), r.logs.join('\n'));
  assert.ok(!r.logs.some((l) => l.includes('对象渲染失败') && l.includes('不存在')), r.logs.join('\n'));
});

test('colour spaces, indexed colours, colour alpha and object alpha', async () => {
  const spaces = '<ofd:ColorSpaces><ofd:ColorSpace ID="1" Type="GRAY"/><ofd:ColorSpace ID="2" Type="CMYK"/>'
    + '<ofd:ColorSpace ID="3" Type="Gray" BitsPerComponent="1"/><ofd:ColorSpace ID="4" Type="RGB" BitsPerComponent="16"/>'
    + '<ofd:ColorSpace ID="5" Type="RGB"><ofd:Palette><ofd:CV>0 0 0</ofd:CV><ofd:CV>#10 #20 #30</ofd:CV></ofd:Palette></ofd:ColorSpace></ofd:ColorSpaces>';
  const fills = ['Value="128" ColorSpace="1"', 'Value="0 255 255 0" ColorSpace="2"', 'Value="0 0 0 128" ColorSpace="2"', 'Value="1" ColorSpace="3"',
    'Value="65535 0 32768" ColorSpace="4"', 'Index="1" ColorSpace="5"', 'Value="255 0 0" Alpha="128"', 'Value="#FF0000" Alpha="51"', 'Value="128"', 'Value="1 2 3" ColorSpace="404"'];
  const objects = fills.map((f, i) => pathObject({ id: i, inner: `<ofd:FillColor ${f}/>` })).join('') + pathObject({ id: 99, attrs: 'Alpha="51"' });
  const r = await render(ofdFixture({ pages: [pageXml(objects)], publicExtra: spaces }));
  assert.deepEqual(r.drawn.map((d) => d.attrs.fill), [
    'rgb(128,128,128)', 'rgb(255,0,0)', 'rgb(127,127,127)', 'rgb(255,255,255)', 'rgb(255,0,128)', 'rgb(16,32,48)',
    'rgba(255,0,0,0.502)', 'rgba(255,0,0,0.200)', 'none', 'rgb(1,2,3)', 'none',
  ]);
  assert.deepEqual(r.drawn.map((d) => d.opacity).at(-1), '0.200');
});

test('shadings become gradients in the page\'s defs', async () => {
  const axial = '<ofd:FillColor><ofd:AxialShd StartPoint="0 0" EndPoint="10 0" MapType="Reflect"><ofd:Segment Position="0"><ofd:Color Value="255 0 0"/></ofd:Segment><ofd:Segment Position="1"><ofd:Color Value="0 0 255"/></ofd:Segment></ofd:AxialShd></ofd:FillColor>';
  const radial = '<ofd:FillColor><ofd:RadialShd StartPoint="5 5" EndPoint="5 5" EndRadius="5"><ofd:Segment><ofd:Color Value="255 255 255"/></ofd:Segment><ofd:Segment><ofd:Color Value="0 0 0"/></ofd:Segment></ofd:RadialShd></ofd:FillColor>';
  const r = await render(ofdFixture({ pages: [pageXml(pathObject({ id: 1, inner: axial }) + pathObject({ id: 2, inner: radial }))] }));
  assert.deepEqual(r.defs, ['linearGradient', 'radialGradient']);
  assert.match(r.drawn[0].attrs.fill, /^url\(#ofd[0-9a-z]+-0\)$/);
  assert.match(r.drawn[1].attrs.fill, /^url\(#ofd[0-9a-z]+-1\)$/);
});

test('a clipped image shows only inside its clip area, an image mask hides what it covers', async () => {
  const clip = '<ofd:Clips><ofd:Clip><ofd:Area><ofd:Path Boundary="0 0 10 10"><ofd:AbbreviatedData>M 0 0 L 10 0 L 10 10 L 0 10 C</ofd:AbbreviatedData></ofd:Path></ofd:Area></ofd:Clip></ofd:Clips>';
  const image = `<ofd:ImageObject ID="1" ResourceID="5" Boundary="20 20 30 30" CTM="30 0 0 30 0 0">${clip}</ofd:ImageObject>`;
  const masked = '<ofd:ImageObject ID="2" ResourceID="6" ImageMask="7" Boundary="60 20 20 20" CTM="20 0 0 20 0 0"/>';
  // The mask is white on its left half, black on its right half.
  const mask = pngOf(8, 8, (x) => (x < 4 ? WHITE : [0, 0, 0]));
  const r = await render(ofdFixture({ pages: [pageXml(image + masked)], images: { 5: tinyPng(RED), 6: tinyPng(BLUE), 7: mask } }), { show: true });
  assert.equal(r.drawn[0].clipped, true);
  const [inside, outside, maskedIn, maskedOut] = await ctx.pixelsAt([[25, 25], [40, 40], [63, 30], [77, 30]]);
  assert.ok(near(inside, RED), `inside ${inside}`);
  assert.ok(near(outside, WHITE), `outside ${outside}`);
  assert.ok(near(maskedIn, BLUE), `mask white ${maskedIn}`);
  assert.ok(near(maskedOut, WHITE), `mask black ${maskedOut}`);
});

test('a composite object draws its unit\'s content placed by its boundary and CTM', async () => {
  const units = `<ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID="40" Width="20" Height="20"><ofd:Content>${box(0, 0, 20, 20, RED)}</ofd:Content></ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits>`;
  const objects = '<ofd:CompositeObject ID="1" ResourceID="40" Boundary="30 30 10 10" CTM="0.5 0 0 0.5 0 0"/><ofd:CompositeObject ID="2" ResourceID="41" Boundary="0 0 1 1"/>';
  const r = await render(ofdFixture({ pages: [pageXml(objects)], publicExtra: units }), { show: true });
  assert.equal(r.drawn.length, 1);
  const [inUnit, outside] = await ctx.pixelsAt([[35, 35], [42, 35]]);
  assert.ok(near(inUnit, RED) && near(outside, WHITE), `${inUnit} / ${outside}`);
  assert.ok(r.logs.some((l) => l.includes('对象渲染失败') && l.includes('CompositeObject')));
});

test('annotations: visible ones drawn over the page, hidden and no-view ones not', async () => {
  const annots = (visible, extra = '') => `<ofd:Annot ID="1" Type="Watermark" ${visible} ${extra}><ofd:Appearance Boundary="50 50 20 20">${box(0, 0, 40, 10, BLUE)}</ofd:Appearance></ofd:Annot>`;
  const bytes = ofdFixture({
    pages: [pageXml(box(40, 40, 40, 40, RED)), pageXml('')],
    rootExtra: '<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>',
    files: {
      'Doc_0/Annots/Annotations.xml': `<ofd:Annotations xmlns:ofd="${NS}"><ofd:Page PageID="1"><ofd:FileLoc>P0/A.xml</ofd:FileLoc></ofd:Page><ofd:Page PageID="2"><ofd:FileLoc>P1/A.xml</ofd:FileLoc></ofd:Page></ofd:Annotations>`,
      'Doc_0/Annots/P0/A.xml': `<ofd:PageAnnot xmlns:ofd="${NS}">${annots('')}</ofd:PageAnnot>`,
      'Doc_0/Annots/P1/A.xml': `<ofd:PageAnnot xmlns:ofd="${NS}">${annots('Visible="false"')}${annots('', 'NoView="true"')}</ofd:PageAnnot>`,
    },
  });
  const r = await render(bytes, { show: true });
  assert.equal(r.drawn.length, 2);
  const [annot, cut, page] = await ctx.pixelsAt([[55, 55], [75, 55], [45, 45]]);
  assert.ok(near(annot, BLUE), `annotation ${annot}`);
  assert.ok(near(cut, RED), `cut to its frame ${cut}`);
  assert.ok(near(page, RED), `page under it ${page}`);
  assert.equal((await render(bytes, { index: 1 })).drawn.length, 0);
});

test('seals of version 1 and version 4 are drawn at their stamps, an OFD seal by our own engine', async () => {
  const sealOfd = ofdFixture({ box: '0 0 40 40', pages: [pageXml(box(0, 0, 40, 40, RED))] });
  const cases = [
    ['v1 png', sesSignature({ version: 1, type: 'png', data: tinyPng(RED) }), 'image'],
    ['v4 png', sesSignature({ version: 4, type: 'png', data: tinyPng(RED) }), 'image'],
    ['v4 ofd', sesSignature({ version: 4, type: 'ofd', data: sealOfd }), 'svg'],
  ];
  for (const [name, value, tag] of cases) {
    const bytes = ofdFixture({
      pages: [pageXml(''), pageXml('')],
      signatures: 'Doc_0/Signs/Signatures.xml',
      files: signatureFiles({ value, stamps: [{ page: 2, box: '100 100 40 20' }, { page: 2, box: '10 10 40 40', clip: '0 0 20 40' }] }),
    });
    assert.equal((await render(bytes)).drawn.length, 0, `${name}: nothing on page 1`);
    const r = await render(bytes, { index: 1, show: true });
    const seals = r.drawn.filter((d) => d.tag === tag);
    assert.deepEqual(seals.map((s) => [s.attrs.x, s.attrs.y, s.attrs.width, s.attrs.height]), [['100', '100', '40', '20'], ['10', '10', '40', '40']], name);
    const [centre, clipIn, clipOut] = await ctx.pixelsAt([[120, 110], [15, 30], [45, 30]]);
    assert.ok(near(centre, RED) && near(clipIn, RED) && near(clipOut, WHITE), `${name}: ${centre} ${clipIn} ${clipOut}`);
  }
});

test('a damaged signature value is logged and the page still draws', async () => {
  const bytes = ofdFixture({
    pages: [pageXml(box(0, 0, 10, 10, RED))],
    signatures: 'Doc_0/Signs/Signatures.xml',
    files: signatureFiles({ value: Buffer.from('0\x82garbage'), stamps: [{ page: 1, box: '10 10 20 20' }] }),
  });
  const r = await render(bytes);
  assert.deepEqual(r.drawn.map((d) => d.tag), ['path']);
  assert.ok(r.logs.some((l) => l.includes('对象渲染失败') && l.includes('Seal')), r.logs.join('\n'));
});

test('text directions: DeltaY line breaks, columns without DeltaX, reading and character directions', async () => {
  const objects = [
    textObject({ text: 'ABCD', x: 0, y: 10, code: 'DeltaX="2 -4 2" DeltaY="0 5 0"' }),
    textObject({ text: '购买方', x: 1, y: 3, code: 'DeltaY="6 6"' }),
    textObject({ text: 'abc', x: 10, y: 10, code: 'DeltaX="3 3"', attrs: 'ReadDirection="90"' }),
    textObject({ text: 'xyz', x: 10, y: 10, code: 'DeltaX="3 3"', attrs: 'ReadDirection="180" CharDirection="180"' }),
    textObject({ text: 'plain', code: 'DeltaX="1 1 1 1" DeltaY="0 0 0 0"' }),
  ].join('');
  const r = await render(ofdFixture({ pages: [pageXml(objects)] }));
  assert.deepEqual(r.drawn.map((d) => [d.attrs.x, d.attrs.y, d.attrs.rotate ?? null]), [
    ['0 2 -2 0', '10 10 15 15', null],
    ['1 1 1', '3 9 15', null],
    ['10 10 10', '10 13 16', null],
    ['10 7 4', '10 10 10', '180'],
    ['0 1 2 3 4', '10', null],
  ]);
});

test('opening reads the own areas of the first pages only', async () => {
  const pages = Array.from({ length: 40 }, (_, i) => pageXml('', { area: `0 0 ${100 + i} 50` }));
  const url = ctx.serve(ofdFixture({ pages }));
  const r = await ctx.page.evaluate(async (url) => {
    const doc = await openDoc(url);
    return { sizes: [0, 7, 8, 39].map((i) => [doc.pages[i].w ?? null, doc.pages[i].h ?? null]), pageReads: [...doc.zip.cache.keys()].filter((k) => k.includes('/Pages/')).length };
  }, url);
  assert.deepEqual(r, { sizes: [[100, 50], [107, 50], [null, null], [null, null]], pageReads: 8 });
});

test('an OFD seal shows its own page only, never seals stamped inside it', async () => {
  const innerSeal = ofdFixture({ box: '0 0 40 40', pages: [pageXml(box(0, 0, 40, 40, BLUE))] });
  const seal = ofdFixture({
    box: '0 0 40 40',
    pages: [pageXml(box(0, 0, 40, 40, RED))],
    signatures: 'Doc_0/Signs/Signatures.xml',
    files: signatureFiles({ value: sesSignature({ type: 'ofd', data: innerSeal }), stamps: [{ page: 1, box: '0 0 40 40' }] }),
  });
  const bytes = ofdFixture({
    signatures: 'Doc_0/Signs/Signatures.xml',
    files: signatureFiles({ value: sesSignature({ type: 'ofd', data: seal }), stamps: [{ page: 1, box: '10 10 40 40' }] }),
  });
  const r = await render(bytes, { show: true });
  assert.deepEqual(r.drawn.map((d) => d.tag), ['svg', 'path']);
  const [centre] = await ctx.pixelsAt([[30, 30]]);
  assert.ok(near(centre, RED), `${centre}`);
});
