// Benchmark of the viewer in headless Chromium (no host): the time from openByPath to the first
// page painted for every corpus document and for a generated 1,000-page OFD; then a scroll
// through the 1,000-page document from top to bottom, reporting the most rendered pages held at
// once, the JS heap (after garbage collection) as pages go by, and the frame times while scrolling.
// Usage: node bench/viewer.mjs [--runs N] [--pages N] [--generated-only]   (defaults: 1 run, 1000 pages)
import { readdirSync } from 'node:fs';
import { openBrowser } from '../tests/support/browser.mjs';
import { corpus } from '../tests/support/paths.mjs';
import { generateOfd } from '../tools/gen-ofd.mjs';
import { median, printTable } from './ofd-table.mjs';

function options(argv) {
  const o = { runs: 1, pages: 1000, corpus: true };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--runs') o.runs = Math.max(1, Number(argv[++i]) || 1);
    else if (argv[i] === '--pages') o.pages = Math.max(30, Number(argv[++i]) || 1000);
    else if (argv[i] === '--generated-only') o.corpus = false;
  }
  return o;
}

function corpusDocs() {
  const out = [];
  for (const kind of ['ofd', 'pdf']) {
    const dir = corpus(kind);
    if (!dir) continue;
    for (const name of readdirSync(dir).sort()) if (name.toLowerCase().endsWith(`.${kind}`)) out.push(`/corpus/${kind}/${name}`);
  }
  return out;
}

/** A fresh viewer, then the ms from openByPath to the first page's content painted. */
async function timeToFirstPage(page, url, path) {
  await page.goto(url('/ui/index.html'));
  await page.waitForFunction(() => !!window.__lumvo);
  return page.evaluate(async (p) => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    const t0 = performance.now();
    window.__lumvo.open(p);
    for (;;) {
      await frame();
      const first = document.querySelector('#pages .page[data-index="0"]');
      if (first?.firstElementChild) break;
      if (performance.now() - t0 > 60000) return { ms: NaN, info: 'timeout' };
      if (!window.__lumvo.tabs.length && !document.getElementById('busy').classList.contains('on') && document.querySelector('#toasts .toast.err')) {
        return { ms: NaN, info: document.querySelector('#toasts .toast.err').textContent };
      }
    }
    await frame();
    const ms = performance.now() - t0;
    const error = document.querySelector('#pages .page[data-index="0"] .page-error');
    return { ms, info: error ? error.textContent : document.getElementById('pageTotal').textContent.replace('/ ', '') + ' 页' };
  }, path);
}

async function heapAfterGc(cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  return usedSize / 1048576;
}

/** Scrolls the open document a viewport per frame; samples the heap at a few points. */
async function scrollThrough(page, cdp, pages) {
  const marks = [0.1, 0.5, 1];
  const heap = [['opened', await heapAfterGc(cdp)]];
  const frames = [];
  let maxRendered = 0;
  let maxWithContent = 0;
  for (const mark of marks) {
    const r = await page.evaluate(async (upTo) => {
      const { activeViewer } = await import('/ui/js/app/viewers.js');
      const state = activeViewer();
      const stage = document.getElementById('stage');
      const frameTimes = [];
      let maxR = 0;
      let maxC = 0;
      const target = (stage.scrollHeight - stage.clientHeight) * upTo;
      let last = performance.now();
      while (stage.scrollTop < target - 1) {
        stage.scrollTop = Math.min(target, stage.scrollTop + stage.clientHeight);
        await new Promise((res) => requestAnimationFrame(() => res()));
        const now = performance.now();
        frameTimes.push(now - last);
        last = now;
        maxR = Math.max(maxR, state.stats().drawn.length + state.stats().running.length);
        maxC = Math.max(maxC, document.querySelectorAll('#pages .page > svg, #pages .page > canvas').length);
      }
      return { frameTimes, maxR, maxC, current: state.current };
    }, mark);
    frames.push(...r.frameTimes);
    maxRendered = Math.max(maxRendered, r.maxR);
    maxWithContent = Math.max(maxWithContent, r.maxC);
    heap.push([`page ${r.current + 1} of ${pages}`, await heapAfterGc(cdp)]);
  }
  return { frames, maxRendered, maxWithContent, heap };
}

const fmt = (x, d = 0) => (Number.isFinite(x) ? x.toFixed(d) : '—');
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

async function main() {
  const o = options(process.argv.slice(2));
  const generated = `/bench/gen-${o.pages}.ofd`;
  const ctx = await openBrowser({ mounts: { [generated]: { body: generateOfd(o.pages), type: 'application/ofd' } }, args: ['--enable-precise-memory-info'] });
  try {
    const docs = [...(o.corpus ? corpusDocs() : []), generated];
    const rows = [];
    for (const path of docs) {
      const times = [];
      let info = '';
      for (let k = 0; k < o.runs; k++) {
        const r = await timeToFirstPage(ctx.page, ctx.url, path);
        times.push(r.ms);
        info = r.info;
      }
      rows.push([path.replace(/^\/(corpus|bench)\//, ''), fmt(median(times)), info]);
    }
    printTable(`Open to first page painted (median of ${o.runs} run(s), ms)`, ['document', 'ms', 'pages / note'], rows);

    await timeToFirstPage(ctx.page, ctx.url, generated);
    const cdp = await ctx.browser.newCDPSession(ctx.page);
    const s = await scrollThrough(ctx.page, cdp, o.pages);
    printTable(`Scrolling the ${o.pages}-page document top to bottom, one viewport per frame`, ['measure', 'value'], [
      ['frames', String(s.frames.length)],
      ['frame time median (ms)', fmt(median(s.frames), 1)],
      ['frame time p95 (ms)', fmt(pct(s.frames, 0.95), 1)],
      ['frame time max (ms)', fmt(Math.max(...s.frames), 1)],
      ['most pages rendered or rendering at once', String(s.maxRendered)],
      ['most page elements holding content at once', String(s.maxWithContent)],
      ...s.heap.map(([where, mb]) => [`JS heap after GC, ${where} (MB)`, fmt(mb, 1)]),
    ]);
  } finally {
    await ctx.close();
  }
}

await main();
