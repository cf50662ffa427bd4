// Every page of every corpus OFD exported as vector PDF and drawn back by pdftoppm must look
// like our own drawing of the page: both are compared pixel by pixel (a pixel counts as
// different when no pixel around it in the other picture is close), and each document
// gets a contact sheet (ours left, the PDF right) in the system's temporary folder.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openBrowser, TEST_PAGE } from '../support/browser.mjs';
import { corpus, corpusSkip } from '../support/paths.mjs';
import { installVectorExport } from '../support/vector-pdf.mjs';

// Our drawing at the screen's scale: 96 pixels per inch.
const SCALE = Number(process.env.LUMVO_SCALE) || 1;
const DPI = 96 * SCALE;
// Pages may differ in this share of their pixels: glyphs are hinted and smoothed
// differently by poppler and Chromium, most on pages dense with small text.
const MAX_DIFFERENT = 0.04;
const SHEETS = join(tmpdir(), 'lumvo-vector-sheets');

// LUMVO_CORPUS_ONLY: a pattern of the file names to compare (all by default).
const only = process.env.LUMVO_CORPUS_ONLY;
const files = corpus('ofd') ? readdirSync(corpus('ofd')).filter((f) => f.endsWith('.ofd') && (!only || new RegExp(only).test(f))).sort() : [];
let ctx;
let dir;
before(async () => {
  ctx = await openBrowser();
  await ctx.page.goto(ctx.url(TEST_PAGE));
  await installVectorExport(ctx);
  dir = mkdtempSync(join(tmpdir(), 'lumvo-vector-corpus-'));
  mkdirSync(SHEETS, { recursive: true });
});
after(async () => {
  await ctx?.close();
  rmSync(dir, { recursive: true, force: true });
});

// In the page: our raster of every page, the PDF's pictures drawn to the same size, the
// share of different pixels per page, and the contact sheet.
const COMPARE = async ({ url, pngs, scale }) => {
  const ofd = await import('/ui/js/ofd.js');
  const ex = await import('/ui/js/exporter.js');
  const doc = await ofd.parseOfd(new Uint8Array(await (await fetch(url)).arrayBuffer()));
  const pixelsOf = (canvas) => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const differing = (a, b, w, h) => {
    let count = 0;
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const p = 4 * (y * w + x);
        let best = 255;
        for (let dy = -1; dy <= 1 && best > 96; dy++) {
          for (let dx = -1; dx <= 1 && best > 96; dx++) {
            const yy = y + dy; const xx = x + dx;
            if (yy < 0 || xx < 0 || yy >= h || xx >= w) continue;
            const q = 4 * (yy * w + xx);
            best = Math.min(best, Math.max(Math.abs(a[p] - b[q]), Math.abs(a[p + 1] - b[q + 1]), Math.abs(a[p + 2] - b[q + 2])));
          }
        }
        if (best > 96) count++;
      }
    }
    return count;
  };
  const rows = [];
  const scores = [];
  for (let i = 0; i < doc.pages.length; i++) {
    const ours = await ex.ofdPageCanvas(doc, i, scale, 0);
    const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${pngs[i]}`)).blob());
    const theirs = document.createElement('canvas');
    theirs.width = ours.width;
    theirs.height = ours.height;
    theirs.getContext('2d').drawImage(bitmap, 0, 0, ours.width, ours.height);
    const [a, b] = [pixelsOf(ours), pixelsOf(theirs)];
    const n = ours.width * ours.height;
    scores.push(Math.max(differing(a, b, ours.width, ours.height), differing(b, a, ours.width, ours.height)) / n);
    rows.push([ours, theirs]);
  }
  const width = Math.max(...rows.map(([o]) => o.width)) * 2 + 30;
  const height = rows.reduce((s, [o]) => s + o.height + 10, 10);
  const sheet = document.createElement('canvas');
  sheet.width = width;
  sheet.height = Math.min(height, 16000);
  const g = sheet.getContext('2d');
  g.fillStyle = '#888';
  g.fillRect(0, 0, sheet.width, sheet.height);
  let top = 10;
  for (const [o, t] of rows) {
    g.drawImage(o, 10, top);
    g.drawImage(t, 20 + o.width, top);
    top += o.height + 10;
  }
  const data = sheet.toDataURL('image/png');
  return { scores, sheet: data.slice(data.indexOf(',') + 1) };
};

test('corpus pages drawn from the vector PDF look like our drawing', { skip: corpusSkip('ofd') }, async (t) => {
  for (const name of files) {
    await t.test(name, async () => {
      const url = `/corpus/ofd/${encodeURIComponent(name)}`;
      const out = await ctx.page.evaluate((u) => window.vectorPdf(u), url);
      if (out.error) {
        // A document our engine cannot open has no pages to compare.
        const opened = await ctx.page.evaluate(async (u) => {
          const ofd = await import('/ui/js/ofd.js');
          return ofd.parseOfd(new Uint8Array(await (await fetch(u)).arrayBuffer())).then(() => true, () => false);
        }, url);
        assert.equal(opened, false, `${out.error}: ${out.message}`);
        return;
      }
      const pdf = join(dir, `${name}.pdf`);
      writeFileSync(pdf, Buffer.from(out.b64, 'base64'));
      execFileSync('qpdf', ['--check', pdf], { encoding: 'utf8' });
      const stem = join(dir, name.replace(/\W/g, '_'));
      execFileSync('pdftoppm', ['-r', String(DPI), '-png', pdf, stem]);
      const pngs = readdirSync(dir).filter((f) => f.startsWith(`${name.replace(/\W/g, '_')}-`) && f.endsWith('.png')).sort()
        .map((f) => readFileSync(join(dir, f)).toString('base64'));
      assert.equal(pngs.length, out.pages);
      const r = await ctx.page.evaluate(COMPARE, { url, pngs, scale: SCALE });
      writeFileSync(join(SHEETS, `${name}.png`), Buffer.from(r.sheet, 'base64'));
      t.diagnostic(`${name}: ${out.pages} pages, ${out.pictureFallbacks} as pictures, worst ${(Math.max(...r.scores) * 100).toFixed(2)}% different`);
      r.scores.forEach((s, i) => assert.ok(s <= MAX_DIFFERENT, `${name} page ${i + 1}: ${(s * 100).toFixed(2)}% of pixels differ (sheet ${join(SHEETS, `${name}.png`)})`));
    });
  }
});
