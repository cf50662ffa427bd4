// Export rasters and whole-document exports in Chromium: OFD pages with their embedded
// fonts and images drawn, PDF pages at 144 DPI, both turned; the unchanged PDF, the
// rebuilt PDF read by qpdf, poppler and PDF.js; the PNG archive read by Python.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openBrowser, TEST_PAGE } from '../support/browser.mjs';
import { OFD_RASTER_PROBE, OFD_THREE_PAGES, PDF_THREE_PAGES, assertOfdRasters } from './exporter-fixtures.mjs';
import { ofdFixture, pageXml } from '../support/ofd-fixture.mjs';

// Ten A4 pages but the last, whose own area is 210 × 140 mm: opening reads the areas of
// the first pages only, so the export must learn the last page's size from its rendering.
const OFD_OWN_AREA_LAST = ofdFixture({
  pages: [...Array.from({ length: 9 }, () => pageXml()), pageXml('', { area: '0 0 210 140' })],
});

let ctx;
let dir;
before(async () => {
  ctx = await openBrowser({
    mounts: {
      '/fx/three.ofd': { body: OFD_THREE_PAGES },
      '/fx/a4.pdf': { body: PDF_THREE_PAGES },
      '/fx/own-area.ofd': { body: OFD_OWN_AREA_LAST },
    },
  });
  await ctx.page.goto(ctx.url(TEST_PAGE));
  await ctx.page.evaluate(async () => {
    window.ex = await import('/ui/js/exporter.js');
    window.pdf = await import('/ui/js/pdf.js');
    window.ofd = await import('/ui/js/ofd.js');
    window.bytesOf = async (url) => new Uint8Array(await (await fetch(url)).arrayBuffer());
    window.openOfd = async () => window.ofd.parseOfd(await window.bytesOf('/fx/three.ofd'));
    window.openPdf = async () => window.pdf.parsePdf(await window.bytesOf('/fx/a4.pdf'));
    window.b64 = async (blob) => {
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let s = '';
      for (let i = 0; i < bytes.length; i += 32768) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
      return btoa(s);
    };
    window.failure = (p) => p.then(() => null, (e) => String(e?.message ?? e));
  });
  dir = mkdtempSync(join(tmpdir(), 'lumvo-export-'));
});
after(async () => {
  await ctx?.close();
  rmSync(dir, { recursive: true, force: true });
});

const saveB64 = (name, b64) => {
  const file = join(dir, name);
  writeFileSync(file, Buffer.from(b64, 'base64'));
  return file;
};

describe('page rasters', () => {
  test('an A4 OFD page: 1587 × 2245, turned 2245 × 1587, embedded-font text and image drawn where they stand', async () => {
    const r = await ctx.page.evaluate(async (src) => (0, eval)(src)(ex, await openOfd()), OFD_RASTER_PROBE);
    assertOfdRasters(r);
  });

  test('PDF pages at 144 DPI: A4 1190 × 1684, turned 1684 × 1190, own /Rotate counted', async () => {
    const r = await ctx.page.evaluate(async () => {
      const doc = await openPdf();
      const sizes = [];
      for (const [i, rot] of [[0, 0], [0, 90], [0, 270], [1, 0], [2, 0], [2, 90], [0, 180]]) {
        const c = await ex.pdfPageCanvas(doc, i, 144, rot);
        sizes.push([i, rot, c.width, c.height]);
      }
      const c = await ex.pdfPageCanvas(doc, 0, 72, 180);
      const dark = (x, y) => c.getContext('2d').getImageData(x, y, 1, 1).data[0] < 64;
      return { sizes, boxAt180: [dark(5, 5), dark(c.width - 5, c.height - 5)] };
    });
    assert.deepEqual(r.sizes, [[0, 0, 1190, 1684], [0, 90, 1684, 1190], [0, 270, 1684, 1190], [1, 0, 1224, 1584], [2, 0, 1684, 1190], [2, 90, 1190, 1684], [0, 180, 1190, 1684]]);
    assert.deepEqual(r.boxAt180, [false, true]);
  });

  test('a raster too large to allocate is refused with a clear message', async () => {
    const r = await ctx.page.evaluate(async () => ({
      ofd: await failure(openOfd().then((d) => ex.ofdPageCanvas(d, 0, 60))),
      pdf: await failure(openPdf().then((d) => ex.pdfPageCanvas(d, 1, 20000))),
      export: await failure(openOfd().then((d) => ex.exportDocAsPdf(d, 'ofd', null, () => {}, { ofdScale: 60 }))),
    }));
    assert.match(r.ofd, /^第 1 页图像过大（47622 × 67351 像素），无法生成$/);
    assert.match(r.pdf, /^第 2 页图像过大（170000 × 220000 像素），无法生成$/);
    assert.match(r.export, /^第 1 页图像过大/);
  });
});

describe('PDF export', () => {
  test('an unturned PDF is the opened bytes, without progress; missing bytes are refused', async () => {
    const r = await ctx.page.evaluate(async () => {
      const raw = await bytesOf('/fx/a4.pdf');
      const doc = await openPdf();
      const calls = [];
      const res = await ex.exportDocAsPdf(doc, 'pdf', raw, (...a) => calls.push(a), { rotOf: () => 0 });
      const back = new Uint8Array(await res.blob.arrayBuffer());
      return {
        same: back.length === raw.length && back.every((b, i) => b === raw[i]),
        type: res.blob.type, fromRaw: res.fromRaw, calls,
        missing: await failure(ex.exportDocAsPdf(doc, 'pdf', new Uint8Array(0), () => {})),
        absent: await failure(ex.exportDocAsPdf(doc, 'pdf', undefined, () => {})),
      };
    });
    assert.deepEqual(r, { same: true, type: 'application/pdf', fromRaw: true, calls: [], missing: '原始 PDF 数据不可用', absent: '原始 PDF 数据不可用' });
  });

  test('a PDF with one page turned by 180 is rebuilt from images: qpdf, poppler and PDF.js read it', async () => {
    const r = await ctx.page.evaluate(async () => {
      const doc = await openPdf();
      const calls = [];
      const res = await ex.exportDocAsPdf(doc, 'pdf', await bytesOf('/fx/a4.pdf'), (...a) => calls.push(a), { rotOf: (i) => (i === 0 ? 180 : 0) });
      const back = await pdf.parsePdf(new Uint8Array(await res.blob.arrayBuffer()));
      const c = await pdf.renderPdfPageToCanvas(back, 0, 300);
      const dark = (x, y) => c.getContext('2d').getImageData(x, y, 1, 1).data[0] < 64;
      // sizes past page 1 are estimates until read: each is asked for
      const pages = await Promise.all(back.pages.map((_, i) => pdf.pageSizeKnown(back, i).then((p) => [p.ptW, p.ptH])));
      return { fromRaw: res.fromRaw, calls, b64: await b64(res.blob), pages, box: [dark(4, 4), dark(c.width - 4, c.height - 4)] };
    });
    assert.equal(r.fromRaw, false);
    assert.deepEqual(r.calls, [[1, 3], [2, 3], [3, 3], [3, 3, '合成 PDF…']]);
    assert.deepEqual(r.pages, [[595, 842], [612, 792], [842, 595]]);
    assert.deepEqual(r.box, [false, true]);
    const file = saveB64('turned.pdf', r.b64);
    assert.match(execFileSync('qpdf', ['--check', file], { encoding: 'utf8' }), /No syntax or stream encoding errors found/);
    const images = execFileSync('pdfimages', ['-list', file], { encoding: 'utf8' }).split('\n').slice(2).filter(Boolean).map((l) => l.trim().split(/\s+/).slice(3, 5));
    assert.deepEqual(images, [['1190', '1684'], ['1224', '1584'], ['1684', '1190']]);
  });

  test('an OFD document with its second page turned: A4 media boxes both ways', async () => {
    const b64 = await ctx.page.evaluate(async () => {
      const res = await ex.exportDocAsPdf(await openOfd(), 'ofd', null, undefined, { rotOf: new Map([[1, 90]]) });
      return b64(res.blob);
    });
    const info = execFileSync('pdfinfo', ['-f', '1', '-l', '3', saveB64('ofd.pdf', b64)], { encoding: 'utf8' });
    assert.match(info, /Pages:\s+3/);
    assert.deepEqual([...info.matchAll(/size:\s+([\d.]+ x [\d.]+) pts/g)].map((m) => m[1]), ['595.28 x 841.89', '841.89 x 595.28', '595.28 x 841.89']);
  });
});

test('a page with its own area exports at that size, also when opening did not read it', async () => {
  const r = await ctx.page.evaluate(async () => {
    const doc = await ofd.parseOfd(await bytesOf('/fx/own-area.ofd'));
    const png = await ex.ofdPageCanvas(doc, 9, 2, 90);
    const res = await ex.exportDocAsPdf(await ofd.parseOfd(await bytesOf('/fx/own-area.ofd')), 'ofd', null);
    return { png: [png.width, png.height], pdf: await b64(res.blob) };
  });
  assert.deepEqual(r.png, [1058, 1587]);
  const info = execFileSync('pdfinfo', ['-f', '9', '-l', '10', saveB64('own-area.pdf', r.pdf)], { encoding: 'utf8' });
  assert.deepEqual([...info.matchAll(/size:\s+([\d.]+ x [\d.]+) pts/g)].map((m) => m[1]), ['595.28 x 841.89', '595.28 x 396.85']);
});

test('the PNG archive of a 3-page document: names, CRCs, image sizes, progress', async () => {
  const r = await ctx.page.evaluate(async () => {
    const calls = [];
    const blob = await ex.exportDocAsPngZip(await openOfd(), 'ofd', '报告', (...a) => calls.push(a), { rotOf: [0, 270, 0], ofdScale: 0 });
    return { calls, type: blob.type, b64: await b64(blob) };
  });
  assert.equal(r.type, 'application/zip');
  assert.deepEqual(r.calls, [[1, 3], [2, 3], [3, 3], [3, 3, '打包 zip…']]);
  const file = saveB64('pages.zip', r.b64);
  assert.match(execFileSync('unzip', ['-t', file], { encoding: 'utf8' }), /No errors detected/);
  const listing = JSON.parse(execFileSync('python3', ['-c', `
import json, struct, sys, zipfile, zlib
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps([z.testzip(), [[i.filename, i.CRC == zlib.crc32(z.read(i)), *struct.unpack('>II', z.read(i)[16:24])] for i in z.infolist()]], ensure_ascii=False))
`, file], { encoding: 'utf8' }));
  assert.deepEqual(listing, [null, [['报告-第1页.png', true, 1587, 2245], ['报告-第2页.png', true, 2245, 1587], ['报告-第3页.png', true, 1587, 2245]]]);
});
