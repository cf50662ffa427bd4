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
import { median, printLoad, printTable } from './ofd-table.mjs';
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

/** The engine in a fresh page: ms from the start to page 1 rendered `width` CSS px wide (NaN without one). */
function engineFirstPage(page, path, width) {
  return page.evaluate(async ([p, w]) => {
    const t0 = performance.now();
    const { openDocument } = await import('/ui/js/engine/open-document.js').catch(() => ({}));
    if (!openDocument) return NaN;
    const bytes = new Uint8Array(await (await fetch(p)).arrayBuffer());
    const engine = await openDocument(bytes, p);
    const canvas = await engine.render(0, { purpose: 'screen', scale: w / engine.pageSize(0).w, pixelRatio: 1 });
    document.body.append(canvas);
    return performance.now() - t0;
  }, [path, width]);
}

/** `measure(page)` on a fresh page that starts at `start`. */
async function onFreshPage(ctx, start, measure) {
  const page = await ctx.browser.newPage();
  try {
    if (start) await page.goto(ctx.url(start));
    return await measure(page);
  } finally {
    await page.close();
  }
}

/**
 * The three paths for one file, taken in turn within each run (so that a change in the
 * machine's load falls on all three alike); the viewer goes first in each run and sets
 * the width the others draw at.
 */
async function benchFile(ctx, label, path) {
  const times = { bare: [], engine: [], viewer: [] };
  let width = 0;
  let note = '';
  for (let k = 0; k < runs; k++) {
    const shown = await onFreshPage(ctx, null, (page) => viewerFirstPage(page, ctx.url, path));
    times.viewer.push(shown.ms);
    note ||= shown.info;
    width ||= Math.round(shown.width);
    const w = width || 900;
    for (const which of k % 2 ? ['engine', 'bare'] : ['bare', 'engine']) {
      const measure = which === 'bare' ? barePdfJs : engineFirstPage;
      times[which].push(await onFreshPage(ctx, '/ui/__test__.html', (page) => measure(page, path, w)));
    }
  }
  const [bare, engine, viewer] = [median(times.bare), median(times.engine), median(times.viewer)];
  const ratio = (ms) => (Number.isFinite(ms) ? `${(ms / bare).toFixed(2)}×` : 'n/a');
  const ms = (x) => (Number.isFinite(x) ? x.toFixed(0) : 'n/a');
  return [
    [label, 'bare PDF.js', width, ms(bare), '1.00×', ''],
    [label, 'engine', width, ms(engine), ratio(engine), ''],
    [label, 'viewer', width, ms(viewer), ratio(viewer), note],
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
    printLoad();
  } finally {
    await ctx.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

await main();
