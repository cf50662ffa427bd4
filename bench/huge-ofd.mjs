// An OFD of 100,000 generated pages in headless Chromium: page 1 drawn after the file's
// bytes arrived, the longest main-thread task while scrolling through the document, and
// the JS heap (after garbage collection) before opening, once opened and after scrolling.
// Engine rows: openDocument and render; scrolling is drawing the pages a scroll through the
// document would show. Viewer rows: the no-host page opening the file ("n/a" when it
// cannot). The document is generated once into the temporary folder and reused.
// Usage: node bench/huge-ofd.mjs [--pages N] [--steps N]   (defaults 100000 pages, 200 steps)
// Targets: page 1 ≤ 1.5 s after the bytes; no task over 200 ms while scrolling; heap flat.
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openBrowser } from '../tests/support/browser.mjs';
import { generateOfd } from '../tools/gen-ofd.mjs';
import { printLoad, printTable } from './ofd-table.mjs';
import { viewerFirstPage } from './viewer-first-page.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? Math.max(1, Number(process.argv[at + 1]) || fallback) : fallback;
}
const PAGES = option('--pages', 100000);
const STEPS = option('--steps', 200);
const PATH = `/bench/gen-${PAGES}.ofd`;

/** The generated document's bytes, made on first use and kept in the temporary folder. */
function generated() {
  const dir = join(tmpdir(), 'lumvo-bench');
  const file = join(dir, `gen-${PAGES}.ofd`);
  if (!existsSync(file)) {
    console.log(`generating ${PAGES} pages into ${file} (once)…`);
    mkdirSync(dir, { recursive: true });
    writeFileSync(`${file}.part`, generateOfd(PAGES));
    renameSync(`${file}.part`, file);
  }
  return readFileSync(file);
}

async function heapMB(cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  return usedSize / 1048576;
}

/** Starts collecting long tasks in the page; `window.__longest()` reads and resets the longest. */
function watchLongTasks(page) {
  return page.evaluate(() => {
    let longest = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) longest = Math.max(longest, e.duration);
    }).observe({ type: 'longtask' });
    window.__longest = () => { const l = longest; longest = 0; return l; };
  });
}

/** The engine: page 1 after the bytes, then the pages a scroll through the document shows. */
async function engineRows(ctx) {
  const page = await ctx.browser.newPage();
  const cdp = await ctx.browser.newCDPSession(page);
  try {
    await page.goto(ctx.url('/ui/__test__.html'));
    await page.evaluate(() => import('/ui/js/engine/open-document.js'));
    await watchLongTasks(page);
    const before = await heapMB(cdp);
    const open = await page.evaluate(async (path) => {
      const bytes = new Uint8Array(await (await fetch(path)).arrayBuffer());
      const { openDocument } = await import('/ui/js/engine/open-document.js');
      const t0 = performance.now();
      window.__engine = await openDocument(bytes, path);
      const opened = performance.now() - t0;
      const svg = await window.__engine.render(0, { purpose: 'screen', scale: 4 });
      document.body.append(svg);
      return { opened, first: performance.now() - t0, pages: window.__engine.pageCount, longest: window.__longest() };
    }, PATH);
    const opened = await heapMB(cdp);
    const scroll = await page.evaluate(async (steps) => {
      const engine = window.__engine;
      const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
      const n = engine.pageCount;
      let drawn = 0;
      for (let k = 0; k <= steps; k++) {
        const at = Math.min(n - 2, Math.floor((k * (n - 2)) / steps));
        // what a viewport shows: two pages, each drawn, the old ones dropped
        const shown = await Promise.all([at, at + 1].map((i) => engine.render(i, { purpose: 'screen', scale: 4 })));
        document.body.replaceChildren(...shown);
        drawn += shown.length;
        await frame();
      }
      return { drawn, longest: window.__longest() };
    }, STEPS);
    const after = await heapMB(cdp);
    return { open, scroll, heap: [before, opened, after] };
  } finally {
    await page.close();
  }
}

/** Scrolls the viewer's page area through the document in `steps` jumps, a frame apart. */
function scrollViewer(page, steps) {
  return page.evaluate(async (n) => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    const scroller = document.getElementById('stage')
      || [...document.querySelectorAll('*')].find((e) => e.scrollHeight > 20 * e.clientHeight && e.clientHeight > 100);
    if (!scroller) return { longest: NaN, note: 'no scrolling area found' };
    window.__longest();
    for (let k = 0; k <= n; k++) {
      scroller.scrollTop = ((scroller.scrollHeight - scroller.clientHeight) * k) / n;
      await frame();
      await frame();
    }
    return { longest: window.__longest(), note: '' };
  }, steps);
}

/** The viewer: page 1 after the bytes, then a scroll through the document. */
async function viewerRows(ctx) {
  const page = await ctx.browser.newPage();
  const cdp = await ctx.browser.newCDPSession(page);
  try {
    await page.goto(ctx.url('/ui/index.html'));
    await page.waitForFunction(() => !!window.__lumvo, null, { timeout: 60000 });
    await watchLongTasks(page);
    const before = await heapMB(cdp);
    const shown = await viewerFirstPage(page, ctx.url, PATH, { timeoutMs: 180000, navigate: false });
    if (!Number.isFinite(shown.ms)) return { failed: shown.info || 'page 1 not shown' };
    const openLongest = await page.evaluate(() => window.__longest());
    const opened = await heapMB(cdp);
    const scroll = await scrollViewer(page, STEPS);
    const after = await heapMB(cdp);
    return { shown, openLongest, scroll, heap: [before, opened, after] };
  } catch (err) {
    return { failed: String(err?.message || err).split('\n')[0] };
  } finally {
    await page.close();
  }
}

const ms = (x) => (Number.isFinite(x) ? x.toFixed(0) : 'n/a');
const mb = (x) => (Number.isFinite(x) ? x.toFixed(1) : 'n/a');

async function main() {
  const body = generated();
  const ctx = await openBrowser({ mounts: { [PATH]: { body, type: 'application/ofd' } }, args: ['--enable-precise-memory-info'] });
  try {
    const e = await engineRows(ctx);
    const v = await viewerRows(ctx);
    const na = v.failed ? `n/a (${v.failed.slice(0, 60)})` : null;
    printTable(`OFD of ${PAGES} generated pages (${(body.length / 1048576).toFixed(0)} MB), ${STEPS} scroll steps`, ['measure', 'engine', 'viewer', 'target'], [
      ['page 1 drawn after the bytes (ms)', ms(e.open.first), na ?? ms(v.shown.afterBytes), '≤ 1500'],
      ['  of which opening (ms)', ms(e.open.opened), '', ''],
      ['longest task while opening (ms)', ms(e.open.longest), na ?? ms(v.openLongest), ''],
      ['longest task while scrolling (ms)', ms(e.scroll.longest), na ?? `${ms(v.scroll.longest)} ${v.scroll.note}`.trim(), '≤ 200'],
      ['pages drawn while scrolling', String(e.scroll.drawn), '', ''],
      ['JS heap before opening (MB)', mb(e.heap[0]), na ?? mb(v.heap[0]), ''],
      ['JS heap once opened (MB)', mb(e.heap[1]), na ?? mb(v.heap[1]), ''],
      ['JS heap after scrolling (MB)', mb(e.heap[2]), na ?? mb(v.heap[2]), 'flat'],
    ]);
    printLoad();
  } finally {
    await ctx.close();
  }
}

await main();
