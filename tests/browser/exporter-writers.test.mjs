// The writers with real page images from Chromium's encoders, checked by independent
// readers: qpdf, poppler and PDF.js for the PDF; unzip and Python's zipfile for the ZIP.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openBrowser, TEST_PAGE } from '../support/browser.mjs';

let ctx;
let dir;
before(async () => {
  ctx = await openBrowser();
  await ctx.page.goto(ctx.url(TEST_PAGE));
  dir = mkdtempSync(join(tmpdir(), 'lumvo-writers-'));
});
after(async () => {
  await ctx?.close();
  rmSync(dir, { recursive: true, force: true });
});

/** In the page: a canvas of w × h, white with a red top-left quarter and a blue bottom-right one. */
const PAINT = `(w, h) => {
  const c = document.createElement('canvas');
  c.width = w; c.height = h;
  const g = c.getContext('2d');
  g.fillStyle = '#fff'; g.fillRect(0, 0, w, h);
  g.fillStyle = '#f00'; g.fillRect(0, 0, w / 2, h / 2);
  g.fillStyle = '#00f'; g.fillRect(w / 2, h / 2, w / 2, h / 2);
  return c;
}`;

test('an image-only PDF of two A4 pages (one turned) passes qpdf, poppler and PDF.js', async () => {
  const r = await ctx.page.evaluate(async (paintSrc) => {
    const paint = eval(paintSrc);
    const ex = await import('/ui/js/exporter.js');
    const pdf = await import('/ui/js/pdf.js');
    const blob = ex.buildPdfBlob([
      { canvas: paint(397, 561), wMM: 210, hMM: 297 },
      { canvas: paint(561, 397), wMM: 297, hMM: 210 },
    ]);
    const bytes = new Uint8Array(await blob.arrayBuffer());
    const doc = await pdf.parsePdf(bytes.slice());
    const colours = [];
    for (let i = 0; i < doc.numPages; i++) {
      const c = await pdf.renderPdfPageToCanvas(doc, i, 200);
      const g = c.getContext('2d');
      const at = (fx, fy) => Array.from(g.getImageData(Math.floor(c.width * fx), Math.floor(c.height * fy), 1, 1).data.slice(0, 3));
      colours.push([at(0.25, 0.25), at(0.75, 0.75), at(0.75, 0.25)]);
    }
    const jpeg = ex.canvasToJpegBytes(paint(8, 8));
    return { type: blob.type, b64: btoa(String.fromCharCode(...bytes)), numPages: doc.numPages, pages: doc.pages, colours, jpegHead: [jpeg[0], jpeg[1], jpeg[2]] };
  }, PAINT);
  assert.equal(r.type, 'application/pdf');
  assert.deepEqual(r.jpegHead, [0xff, 0xd8, 0xff]);
  const file = join(dir, 'pages.pdf');
  writeFileSync(file, Buffer.from(r.b64, 'base64'));
  const check = execFileSync('qpdf', ['--check', file], { encoding: 'utf8' });
  assert.match(check, /No syntax or stream encoding errors found/);
  const info = execFileSync('pdfinfo', ['-f', '1', '-l', '2', file], { encoding: 'utf8' });
  assert.match(info, /PDF version:\s+1\.6/);
  assert.match(info, /Page\s+1 size:\s+595\.28 x 841\.89 pts/);
  assert.match(info, /Page\s+2 size:\s+841\.89 x 595\.28 pts/);
  const images = execFileSync('pdfimages', ['-list', file], { encoding: 'utf8' }).split('\n').slice(2).filter(Boolean).map((l) => l.trim().split(/\s+/));
  assert.deepEqual(images.map((c) => [c[0], c[2], c[3], c[4], c[5], c[6], c[7], c[8]]), [
    ['1', 'image', '397', '561', 'rgb', '3', '8', 'jpeg'],
    ['2', 'image', '561', '397', 'rgb', '3', '8', 'jpeg'],
  ]);
  assert.equal(r.numPages, 2);
  assert.deepEqual(r.pages.map((p) => [p.w, p.h]), [[210, 297], [297, 210]]);
  const near = (got, want) => got.every((v, k) => Math.abs(v - want[k]) < 40);
  for (const [red, blue, white] of r.colours) {
    assert.ok(near(red, [255, 0, 0]) && near(blue, [0, 0, 255]) && near(white, [255, 255, 255]), JSON.stringify(r.colours));
  }
});

test('a ZIP of PNG pages from the canvas encoder passes unzip and Python zipfile', async () => {
  const b64 = await ctx.page.evaluate(async (paintSrc) => {
    const paint = eval(paintSrc);
    const ex = await import('/ui/js/exporter.js');
    const entries = [[30, 40], [40, 30]].map(([w, h], i) => ({ name: `报告-第${i + 1}页.png`, bytes: ex.canvasToPngBytes(paint(w, h)) }));
    const bytes = new Uint8Array(await ex.buildZipBlob(entries).arrayBuffer());
    return btoa(String.fromCharCode(...bytes));
  }, PAINT);
  const file = join(dir, 'pages.zip');
  writeFileSync(file, Buffer.from(b64, 'base64'));
  assert.match(execFileSync('unzip', ['-t', file], { encoding: 'utf8' }), /No errors detected/);
  const listing = execFileSync('python3', ['-c', `
import json, struct, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
out = []
for i in z.infolist():
    data = z.read(i)
    out.append([i.filename, data[:8] == b'\\x89PNG\\r\\n\\x1a\\n', *struct.unpack('>II', data[16:24])])
print(json.dumps([z.testzip(), out], ensure_ascii=False))
`, file], { encoding: 'utf8' });
  assert.deepEqual(JSON.parse(listing), [null, [['报告-第1页.png', true, 30, 40], ['报告-第2页.png', true, 40, 30]]]);
});

test("the picture PDF takes the canvas encoder's PNG data as it stands: poppler decodes the very pixels", async () => {
  const r = await ctx.page.evaluate(async () => {
    const { pngPicture } = await import('/ui/js/exporter/png-picture.js');
    const ex = await import('/ui/js/exporter.js');
    const [w, h] = [97, 61]; // odd sizes: no row is a whole number of words
    const c = document.createElement('canvas');
    [c.width, c.height] = [w, h];
    const g = c.getContext('2d', { alpha: false });
    const grad = g.createLinearGradient(0, 0, w, h);
    grad.addColorStop(0, '#f0e010');
    grad.addColorStop(1, '#1030c0');
    g.fillStyle = grad;
    g.fillRect(0, 0, w, h);
    for (let i = 0; i < 400; i++) { // noise, so the encoder picks different filters row by row
      g.fillStyle = `rgb(${(i * 37) % 256},${(i * 91) % 256},${(i * 53) % 256})`;
      g.fillRect((i * 13) % w, (i * 7) % h, 1 + (i % 3), 1);
    }
    const picture = pngPicture(await ex.encodeCanvas(c, 'image/png'));
    const writer = ex.pdfStreamWriter(1);
    const blob = new Blob([...writer.start(), ...writer.page({ width: w, height: h, wMM: 50, hMM: 30 }, picture), ...writer.finish()]);
    const bytes = new Uint8Array(await blob.arrayBuffer());
    const rgba = g.getImageData(0, 0, w, h).data;
    const rgb = Array.from({ length: w * h * 3 }, (_, k) => rgba[Math.floor(k / 3) * 4 + (k % 3)]);
    return { dict: picture.dict, pdf: btoa(String.fromCharCode(...bytes)), rgb: btoa(String.fromCharCode(...rgb)) };
  });
  assert.match(r.dict, /\/FlateDecode \/DecodeParms << \/Predictor 15 \/Colors 3 \/BitsPerComponent 8 \/Columns 97 >>/);
  const file = join(dir, 'png-page.pdf');
  writeFileSync(file, Buffer.from(r.pdf, 'base64'));
  assert.match(execFileSync('qpdf', ['--check', file], { encoding: 'utf8' }), /No syntax or stream encoding errors found/);
  execFileSync('pdfimages', [file, join(dir, 'png-page')]);
  const ppm = readFileSync(join(dir, 'png-page-000.ppm'));
  const header = 'P6\n97 61\n255\n';
  assert.equal(ppm.subarray(0, header.length).toString('latin1'), header);
  assert.ok(ppm.subarray(header.length).equals(Buffer.from(r.rgb, 'base64')), 'the decoded pixels differ from the canvas');
});

test('a page that is mostly photograph goes as JPEG, a page of drawing as PNG data', async () => {
  const r = await ctx.page.evaluate(async () => {
    const { pagePicture } = await import('/ui/js/exporter/picture-encoding.js');
    const ex = await import('/ui/js/exporter.js');
    const [w, h] = [320, 200];
    const page = (photo) => {
      const c = document.createElement('canvas');
      [c.width, c.height] = [w, h];
      const g = c.getContext('2d', { alpha: false });
      g.fillStyle = '#fff';
      g.fillRect(0, 0, w, h);
      g.fillStyle = '#000';
      g.fillText('发票 318.00', 20, 40);
      if (photo) { // grain of a scan: every pixel its own
        const img = g.getImageData(0, 0, w, h);
        let seed = 7;
        for (let k = 0; k < img.data.length; k++) if (k % 4 !== 3) img.data[k] = (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) >>> 24;
        g.putImageData(img, 0, 0);
      }
      return c;
    };
    const out = {};
    for (const [name, photo] of [['drawing', false], ['photo', true]]) {
      const picture = await pagePicture(await ex.encodeCanvas(page(photo), 'image/png'), w, h, 'image/png');
      out[name] = { filter: /\/Filter \/(\w+)/.exec(picture.dict)[1], size: /\/Width (\d+) \/Height (\d+)/.exec(picture.dict).slice(1).map(Number), head: Array.from(picture.pieces[0].subarray(0, 2)) };
    }
    return out;
  });
  assert.deepEqual(r.drawing.filter, 'FlateDecode');
  assert.deepEqual(r.photo, { filter: 'DCTDecode', size: [320, 200], head: [0xff, 0xd8] });
});
