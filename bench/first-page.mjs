// Page 1 from a cold page, in headless Chromium: bare PDF.js (its script, its worker, the
// file opened, page 1 drawn), the document engine (openDocument, then render page 1) and
// the viewer (the no-host page opening the file), all drawing page 1 at the width the
// viewer draws it. For tracemonkey.pdf and a 2,002-page PDF made of it with qpdf.
// Usage: node bench/first-page.mjs [--runs N]   (medians of N fresh pages, default 5)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openBrowser } from '../tests/support/browser.mjs';
import { corpus } from '../tests/support/paths.mjs';
import { median, printTable } from './ofd-table.mjs';
import { viewerFirstPage } from './viewer-first-page.mjs';

const runs = Math.max(1, Number(process.argv[process.argv.indexOf('--runs') + 1]) || 5);
const SOURCE = 'tracemonkey.pdf';
const COPIES = 143; // 143 × 14 pages = 2,002 pages

/** A PDF of the source repeated COPIES times, made by qpdf in `dir`. */
function longPdf(dir) {
  const source = join(corpus('pdf'), SOURCE);
  const out = join(dir, 'long.pdf');
  execFileSync('qpdf', ['--empty', '--pages', ...Array(COPIES).fill(source), '--', out]);
  return readFileSync(out);
}

/** Bare PDF.js in a fresh page: ms from the start to page 1 drawn `width` CSS px wide. */
function barePdfJs(page, path, width) {
  return page.evaluate(async ([p, w]) => {
    const t0 = performance.now();
    await new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = '/ui/vendor/pdf.min.js';
      s.onload = resolve;
      s.onerror = reject;
      document.head.append(s);
    });
    const lib = globalThis.pdfjsLib;
    lib.GlobalWorkerOptions.workerSrc = '/ui/vendor/pdf.worker.min.js';
    const data = new Uint8Array(await (await fetch(p)).arrayBuffer());
    const pdf = await lib.getDocument({ data, cMapUrl: '/ui/vendor/cmaps/', cMapPacked: true, standardFontDataUrl: '/ui/vendor/standard_fonts/', isEvalSupported: false }).promise;
    const proxy = await pdf.getPage(1);
    const viewport = proxy.getViewport({ scale: w / proxy.getViewport({ scale: 1 }).width });
    const canvas = document.createElement('canvas');
    canvas.width = Math.round(viewport.width);
    canvas.height = Math.round(viewport.height);
    document.body.append(canvas);
    await proxy.render({ canvasContext: canvas.getContext('2d', { alpha: false }), viewport }).promise;
    return performance.now() - t0;
  }, [path, width]);
}

/** The engine in a fresh page: ms from the start to page 1 rendered `width` CSS px wide. */
function engineFirstPage(page, path, width) {
  return page.evaluate(async ([p, w]) => {
    const t0 = performance.now();
    const { openDocument } = await import('/ui/js/engine/open-document.js');
    const bytes = new Uint8Array(await (await fetch(p)).arrayBuffer());
    const engine = await openDocument(bytes, p);
    const canvas = await engine.render(0, { purpose: 'screen', scale: w / engine.pageSize(0).w, pixelRatio: 1 });
    document.body.append(canvas);
    return performance.now() - t0;
  }, [path, width]);
}

/** Runs `measure(page)` on `runs` fresh pages; the median. */
async function medianOfFresh(ctx, measure) {
  const times = [];
  for (let k = 0; k < runs; k++) {
    const page = await ctx.browser.newPage();
    try {
      await page.goto(ctx.url('/ui/__test__.html'));
      times.push(await measure(page));
    } finally {
      await page.close();
    }
  }
  return median(times);
}

async function benchFile(ctx, label, path) {
  const viewerRuns = [];
  for (let k = 0; k < runs; k++) {
    const page = await ctx.browser.newPage();
    try {
      viewerRuns.push(await viewerFirstPage(page, ctx.url, path));
    } finally {
      await page.close();
    }
  }
  const drawn = viewerRuns.find((r) => r.width > 0);
  const width = Math.round(drawn?.width || 900);
  const bare = await medianOfFresh(ctx, (page) => barePdfJs(page, path, width));
  const engine = await medianOfFresh(ctx, (page) => engineFirstPage(page, path, width));
  const viewer = median(viewerRuns.map((r) => r.ms));
  const note = viewerRuns.find((r) => r.info)?.info || '';
  const ratio = (ms) => (Number.isFinite(ms) ? `${(ms / bare).toFixed(2)}×` : 'n/a');
  return [
    [label, 'bare PDF.js', width, bare.toFixed(0), '1.00×', ''],
    [label, 'engine', width, engine.toFixed(0), ratio(engine), ''],
    [label, 'viewer', width, Number.isFinite(viewer) ? viewer.toFixed(0) : 'n/a', ratio(viewer), note],
  ];
}

async function main() {
  if (!corpus('pdf') || !existsSync(join(corpus('pdf'), SOURCE))) {
    console.log(`skipped: ${SOURCE} not found in the document corpus`);
    return;
  }
  const dir = mkdtempSync(join(tmpdir(), 'lumvo-first-page-'));
  const ctx = await openBrowser({ mounts: { '/bench/long.pdf': { body: longPdf(dir), type: 'application/pdf' } } });
  try {
    const rows = [
      ...(await benchFile(ctx, SOURCE, `/corpus/pdf/${SOURCE}`)),
      ...(await benchFile(ctx, `${COPIES * 14} pages`, '/bench/long.pdf')),
    ];
    printTable(`Page 1 drawn from a cold page, median of ${runs} fresh pages (target: viewer ≤ 1.2× bare PDF.js)`,
      ['document', 'path', 'CSS px', 'ms', 'vs bare', 'note'], rows);
  } finally {
    await ctx.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

await main();
