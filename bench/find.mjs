// Benchmark of find in the viewer (headless Chromium, no host): "的" and a number in a
// generated 1,000-page OFD and in a 2,002-page PDF (tracemonkey.pdf from the corpus
// repeated with qpdf, made in a temporary folder). For each query, on a freshly opened
// document: the time from the query typed to the first match shown (highlighted and in
// view) and to the full count on the bar; for the PDF also PDF.js's own find controller
// (pdfjs-dist/web/pdf_viewer) on the same file, freshly opened: its first match found and
// its full count. Beside the times: the browser's peak memory above its level at the query
// and the CPU seconds it spent (figures a busy machine changes less), and the megabytes of
// folded text find keeps for the next query.
// Usage: node bench/find.mjs [--runs N] [--ofd-pages N] [--pdf-copies N]
//        (defaults: 1 run, 1,000 pages, 143 copies of the 14-page tracemonkey.pdf)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openBrowser, waitUntil } from '../tests/support/browser.mjs';
import { corpus } from '../tests/support/paths.mjs';
import { generateOfd } from '../tools/gen-ofd.mjs';
import { median, printLoad, printTable } from './ofd-table.mjs';
import { measureInPage } from './browser-memory.mjs';

function options(argv) {
  const o = { runs: 1, ofdPages: 1000, pdfCopies: 143 };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--runs') o.runs = Math.max(1, Number(argv[++i]) || 1);
    else if (argv[i] === '--ofd-pages') o.ofdPages = Math.max(1, Number(argv[++i]) || 1000);
    else if (argv[i] === '--pdf-copies') o.pdfCopies = Math.max(1, Number(argv[++i]) || 143);
  }
  return o;
}

/** The long PDF: the corpus file repeated, or null when the corpus or qpdf is missing. */
function longPdf(dir, copies) {
  const source = corpus('pdf') && join(corpus('pdf'), 'tracemonkey.pdf');
  if (!source || !existsSync(source)) return null;
  const out = join(dir, 'long.pdf');
  try {
    execFileSync('qpdf', ['--empty', '--pages', ...Array(copies).fill(source), '--', out]);
  } catch (err) {
    console.error(`qpdf failed: ${err.message}`);
    return null;
  }
  return readFileSync(out);
}

/** Opens the document in a fresh viewer and waits for its first page. */
async function openFresh(page, url, path) {
  await page.goto(url('/ui/index.html'));
  await page.waitForFunction(() => !!window.__lumvo);
  await page.evaluate((p) => window.__lumvo.open(p), path);
  await waitUntil(page, async () => {
    const { activeViewer } = await import('/ui/js/app/viewers.js');
    return !!activeViewer()?.pageViews.get(0)?.drawn;
  }, null, { timeout: 600000, polling: 200 });
}

/** Types the query into the find bar; ms to the first match shown and to the full count. */
function timeOurs(page, query) {
  return measureInPage(page, async (q) => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    document.getElementById('btnFind').click();
    const input = document.getElementById('findInput');
    const bar = document.getElementById('findBar');
    const stage = document.getElementById('stage').getBoundingClientRect();
    const shown = () => {
      const hit = document.querySelector('.find-hit.current');
      if (!hit) return false;
      const r = hit.getBoundingClientRect();
      return r.top >= stage.top && r.bottom <= stage.bottom;
    };
    // Watched through the document's changes, so that the measuring asks for no frame while
    // nothing is to be seen: the search is over when the bar stops saying it searches; the
    // first match is looked for frame by frame once its highlight is there.
    const when = (test, target, options) => new Promise((resolve) => {
      if (test()) { resolve(); return; }
      const watch = new MutationObserver(() => { if (test()) { watch.disconnect(); resolve(); } });
      watch.observe(target, options);
    });
    const searching = () => bar.classList.contains('searching');
    const t0 = performance.now();
    input.value = q;
    input.dispatchEvent(new Event('input'));
    let first = null;
    let total = null;
    const over = when(() => !searching(), bar, { attributes: true, attributeFilter: ['class'] }).then(() => { total = performance.now() - t0; });
    const highlighted = when(() => !!document.querySelector('.find-hit.current'), document.getElementById('stage'), { childList: true, subtree: true });
    await Promise.race([over, highlighted]);
    if (document.querySelector('.find-hit.current')) {
      for (let k = 0; first === null && (total === null || k < 120); k++) {
        await frame();
        if (shown()) first = performance.now() - t0;
      }
    }
    await over;
    const { searchTexts } = await import('/ui/js/find/text-store.js');
    return { first, total, count: document.getElementById('findCount').textContent, keptMB: searchTexts.bytes() / 1048576 };
  }, query);
}

/** PDF.js's find controller on the same file, freshly opened. */
function timePdfjs(page, path, query) {
  return measureInPage(page, async ({ p, q }) => {
    const pdf = await import('/ui/js/pdf.js');
    const { pdfjsFind } = await import('/tests/support/pdfjs-find.js');
    const doc = await pdf.parsePdf(new Uint8Array(await (await fetch(p)).arrayBuffer()));
    const r = await pdfjsFind(doc.pdf, q);
    await doc.destroy();
    return { first: r.firstMs, total: r.totalMs, count: String(r.total) };
  }, { p: path, q: query });
}

const ms = (v) => (v === null || v === undefined ? '—' : v.toFixed(0));
const rise = (r) => r.peak - r.base;
const mb = (v) => v.toFixed(0);

async function bench(ctx, o, docs) {
  const rows = [];
  for (const { name, path, queries, pdfjs } of docs) {
    for (const query of queries) {
      const ours = [];
      const theirs = [];
      for (let k = 0; k < o.runs; k++) {
        await openFresh(ctx.page, ctx.url, path);
        ours.push(await timeOurs(ctx.page, query));
        if (pdfjs) theirs.push(await timePdfjs(ctx.page, path, query));
      }
      const med = (list, key) => (list.some((r) => r[key] === null) ? null : median(list.map((r) => r[key])));
      for (const r of [...ours, ...theirs]) r.rise = rise(r);
      const ratio = pdfjs ? (med(ours, 'total') / med(theirs, 'total')).toFixed(2) : '';
      rows.push([name, query, ours[0].count, ms(med(ours, 'first')), ms(med(ours, 'total')), mb(med(ours, 'rise')), med(ours, 'cpu').toFixed(1),
        med(ours, 'keptMB').toFixed(1), pdfjs ? theirs[0].count : '', pdfjs ? ms(med(theirs, 'first')) : '', pdfjs ? ms(med(theirs, 'total')) : '',
        pdfjs ? mb(med(theirs, 'rise')) : '', pdfjs ? med(theirs, 'cpu').toFixed(1) : '', ratio]);
      console.error(`${name} | ${query} | ${rows.at(-1).slice(2).join(' | ')}`);
    }
  }
  printTable(`Find in the viewer, median of ${o.runs} run(s), ms from the query typed (fresh document each time)`,
    ['document', 'query', 'count', 'first match shown', 'full count', 'MB rise', 'CPU s', 'MB kept',
      'PDF.js count', 'PDF.js first match', 'PDF.js full count', 'PDF.js MB rise', 'PDF.js CPU s', 'full count ours / PDF.js'], rows);
  printLoad();
}

const o = options(process.argv.slice(2));
const dir = mkdtempSync(join(tmpdir(), 'lumvo-find-bench-'));
try {
  const mounts = { '/bench/gen.ofd': { body: generateOfd(o.ofdPages), type: 'application/octet-stream' } };
  const docs = [{ name: `generated OFD, ${o.ofdPages} pages`, path: '/bench/gen.ofd', queries: ['的', '1250.00'], pdfjs: false }];
  const pdf = longPdf(dir, o.pdfCopies);
  if (pdf) {
    mounts['/bench/long.pdf'] = { body: pdf, type: 'application/pdf' };
    docs.push({ name: `tracemonkey × ${o.pdfCopies} (${o.pdfCopies * 14} pages)`, path: '/bench/long.pdf', queries: ['的', '2009', 'trace'], pdfjs: true });
  } else {
    console.error('tracemonkey.pdf (corpus) or qpdf missing: the PDF rows are left out');
  }
  const ctx = await openBrowser({ mounts });
  try {
    await bench(ctx, o, docs);
  } finally {
    await ctx.close();
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
