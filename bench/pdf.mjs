// Benchmark of the PDF adapter and the writers in headless Chromium: open and
// first-page times for the corpus PDFs, and writer throughput for 100 page images.
// Usage: node bench/pdf.mjs [runs] [writerRuns]   (prints tables; medians of `runs`
// opens, default 3, and of `writerRuns` passes over the 100 pages, default 1)
import { readdirSync } from 'node:fs';
import { openBrowser, TEST_PAGE } from '../tests/support/browser.mjs';
import { corpus } from '../tests/support/paths.mjs';
import { median, printTable } from './ofd-table.mjs';

const runs = Number(process.argv[2]) || 3;
const writerRuns = Number(process.argv[3]) || 1;

async function benchOpen(ctx, files) {
  const rows = [];
  for (const name of files) {
    const r = await ctx.page.evaluate(async ([file, n]) => {
      const pdf = await import('/ui/js/pdf.js');
      const bytes = new Uint8Array(await (await fetch(`/corpus/pdf/${encodeURIComponent(file)}`)).arrayBuffer());
      const open = [];
      const first = [];
      let pages = 0;
      for (let k = 0; k < n; k++) {
        const t0 = performance.now();
        let doc;
        try {
          doc = await pdf.parsePdf(bytes.slice());
        } catch (e) {
          return { error: e.message, size: bytes.length };
        }
        const t1 = performance.now();
        if (doc.numPages) await pdf.renderPdfPage(doc, 0, 900, 1);
        first.push(performance.now() - t1);
        open.push(t1 - t0);
        pages = doc.numPages;
        await doc.destroy();
      }
      return { open, first, pages, size: bytes.length };
    }, [name, runs]);
    rows.push(r.error
      ? [name, (r.size / 1024).toFixed(0), '-', `refused: ${r.error.slice(0, 40)}`, '-']
      : [name, (r.size / 1024).toFixed(0), r.pages, median(r.open).toFixed(1), median(r.first).toFixed(1)]);
  }
  printTable(`PDF open and first page (900 CSS px), median of ${runs} runs`, ['file', 'KiB', 'pages', 'open ms', 'first page ms'], rows);
}

async function benchWriters(ctx) {
  const r = await ctx.page.evaluate(async (n) => {
    const ex = await import('/ui/js/exporter.js');
    // 100 A4 page images at 144 DPI with text-like strokes, as an export produces.
    const pages = Array.from({ length: 100 }, (_, i) => {
      const c = document.createElement('canvas');
      c.width = 1190; c.height = 1684;
      const g = c.getContext('2d');
      g.fillStyle = '#fff'; g.fillRect(0, 0, c.width, c.height);
      g.fillStyle = '#222'; g.font = '22px sans-serif';
      for (let y = 120; y < 1600; y += 34) g.fillText(`第 ${i + 1} 页 Lorem ipsum dolor sit amet ${y} 文字排版测试`, 90, y);
      g.fillStyle = `hsl(${i * 37 % 360} 70% 50%)`; g.fillRect(90, 1200, 500, 300);
      return { canvas: c, wMM: 210, hMM: 297 };
    });
    const time = async (fn) => { const t = performance.now(); const out = await fn(); return [performance.now() - t, out]; };
    const rows = {};
    const pdf = [], jpeg = [], png = [], zip = [];
    let pdfSize = 0, zipSize = 0, jpegs, pngs;
    for (let k = 0; k < n; k++) {
      let [t, out] = await time(() => ex.buildPdfBlob(pages)); pdf.push(t); pdfSize = out.size;
      [t, jpegs] = await time(() => pages.map((p) => ex.canvasToJpegBytes(p.canvas, 0.92))); jpeg.push(t);
      [t, pngs] = await time(() => pages.map((p, i) => ({ name: `文档-第${i + 1}页.png`, bytes: ex.canvasToPngBytes(p.canvas) }))); png.push(t);
      [t, out] = await time(async () => { const b = ex.buildZipBlob(pngs); await b.arrayBuffer(); return b; }); zip.push(t); zipSize = out.size;
    }
    rows.pdf = { times: pdf, size: pdfSize };
    rows.jpeg = { times: jpeg, size: jpegs.reduce((s, b) => s + b.length, 0) };
    rows.png = { times: png, size: pngs.reduce((s, e) => s + e.bytes.length, 0) };
    rows.zip = { times: zip, size: zipSize };
    return rows;
  }, writerRuns);
  const row = (what, { times, size }) => {
    const ms = median(times);
    return [what, (size / 1048576).toFixed(1), ms.toFixed(0), (size / 1048576 / (ms / 1000)).toFixed(1), (100 / (ms / 1000)).toFixed(1)];
  };
  printTable(`Writers, 100 page images of 1190 × 1684 px, median of ${writerRuns} runs`, ['step', 'output MB', 'ms', 'MB/s', 'pages/s'], [
    row('buildPdfBlob (JPEG 0.92 + PDF)', r.pdf),
    row('  of which canvasToJpegBytes', r.jpeg),
    row('canvasToPngBytes', r.png),
    row('buildZipBlob (CRC + join)', r.zip),
  ]);
}

const dir = corpus('pdf');
const ctx = await openBrowser();
try {
  await ctx.page.goto(ctx.url(TEST_PAGE));
  if (dir) await benchOpen(ctx, readdirSync(dir).filter((f) => f.toLowerCase().endsWith('.pdf')).sort());
  else console.log('document corpus not found: open times skipped');
  await benchWriters(ctx);
} finally {
  await ctx.close();
}
