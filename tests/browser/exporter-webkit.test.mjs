// Export rasters in WebKitGTK, the engine of the real program: an OFD page drawn as an SVG
// image carries its embedded font and its image inline; a PDF page and a rebuilt PDF.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { OFD_RASTER_PROBE, OFD_THREE_PAGES, PDF_THREE_PAGES, assertOfdRasters } from './exporter-fixtures.mjs';
import { runInWebKit, webkitSkip } from './pdf-webkit-run.mjs';

test('OFD and PDF rasters and a rebuilt PDF in WebKitGTK', { skip: webkitSkip() }, (t) => {
  const { result, output } = runInWebKit(`async () => {
    const ex = await import('./js/exporter.js');
    const ofd = await import('./js/ofd.js');
    const pdf = await import('./js/pdf.js');
    const bytesOf = async (u) => new Uint8Array(await (await fetch(u)).arrayBuffer());
    const doc = await ofd.parseOfd(await bytesOf('./__probe__/three.ofd'));
    const rasters = await (${OFD_RASTER_PROBE})(ex, doc);
    const pd = await pdf.parsePdf(await bytesOf('./__probe__/three.pdf'));
    const pdfSizes = [];
    for (const [i, rot] of [[0, 0], [0, 90], [2, 0]]) {
      const c = await ex.pdfPageCanvas(pd, i, 144, rot);
      pdfSizes.push([c.width, c.height]);
    }
    const res = await ex.exportDocAsPdf(pd, 'pdf', await bytesOf('./__probe__/three.pdf'), () => {}, { rotOf: (i) => (i === 0 ? 180 : 0) });
    const bytes = new Uint8Array(await res.blob.arrayBuffer());
    let s = '';
    for (let i = 0; i < bytes.length; i += 32768) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
    return { rasters, pdfSizes, rebuilt: btoa(s) };
  }`, { 'three.ofd': OFD_THREE_PAGES, 'three.pdf': PDF_THREE_PAGES });
  assert.ok(result && !result.error, output);
  assertOfdRasters(result.rasters);
  assert.deepEqual(result.pdfSizes, [[1190, 1684], [1684, 1190], [1684, 1190]]);
  const dir = mkdtempSync(join(tmpdir(), 'lumvo-webkit-pdf-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const file = join(dir, 'rebuilt.pdf');
  writeFileSync(file, Buffer.from(result.rebuilt, 'base64'));
  assert.match(execFileSync('qpdf', ['--check', file], { encoding: 'utf8' }), /No syntax or stream encoding errors found/);
  assert.match(execFileSync('pdfinfo', [file], { encoding: 'utf8' }), /Pages:\s+3/);
});
