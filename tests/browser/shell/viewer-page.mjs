// Helpers for driving the real viewer page (no host) in the shell's browser tests.
import { before, after, beforeEach } from 'node:test';
import { openBrowser, waitUntil } from '../../support/browser.mjs';
import { scrollSettled } from '../viewer/viewer-fixtures.mjs';
import { makePdf } from '../pdf-fixtures.mjs';
import { SNAPSHOT } from '../viewer-snapshot.mjs';

const pdfType = 'application/pdf';

/** Small text PDFs, one per name, mounted under /docs/. */
export function docMounts(names = ['a.pdf', 'b.pdf', 'c.pdf', 'd.pdf']) {
  const mounts = {};
  names.forEach((name, k) => {
    const pages = Array.from({ length: 3 }, (_, i) => ({ w: 595, h: 842, text: `Doc ${k + 1} page ${i + 1} text` }));
    mounts[`/docs/${name}`] = { body: makePdf({ pages }), type: pdfType };
  });
  const long = Array.from({ length: 9 }, (_, i) => ({ w: 595, h: 842, text: `Long page ${i + 1}` }));
  mounts['/docs/long.pdf'] = { body: makePdf({ pages: long }), type: pdfType };
  mounts['/docs/scan.pdf'] = { body: makePdf({ pages: [{ w: 595, h: 842, box: true }] }), type: pdfType };
  // parses as nothing: the magic says PDF, the rest is garbage
  mounts['/docs/broken.pdf'] = { body: Buffer.from('%PDF-1.7\nthis is not a PDF body\n'), type: pdfType };
  mounts['/docs/notes.bin'] = { body: Buffer.from('just some text, no magic'), type: 'application/octet-stream' };
  return mounts;
}

/** Opens the viewer, waits until its debug object is there, and starts the toast log. */
export async function loadViewer(page, url, query = '') {
  await page.goto(url(`/ui/index.html${query}`));
  await page.waitForFunction(() => window.__lumvo && document.getElementById('stInfo').textContent.includes('就绪'));
  await logToasts(page);
}

/** Keeps every toast's text, so that a slow test still sees toasts that have faded out. */
export function logToasts(page) {
  return page.evaluate(() => {
    window.__toastLog = [...document.querySelectorAll('#toasts .toast')].map((e) => e.textContent);
    new MutationObserver((list) => {
      for (const m of list) for (const n of m.addedNodes) if (n.classList?.contains('toast')) window.__toastLog.push(n.textContent);
    }).observe(document.getElementById('toasts'), { childList: true });
  });
}

/** Opens documents one after another, through the same road as the open button. */
export async function openDocs(page, ...paths) {
  for (const p of paths) await page.evaluate((path) => window.__lumvo.open(path), p);
}

/** The shell's state with the active viewer's (the same module instances the page uses). */
export function viewerState(page, pick) {
  return page.evaluate(async ([snap, src]) => {
    const { s } = await (0, eval)(snap)();
    return (0, eval)(src)(s);
  }, [SNAPSHOT, pick.toString()]);
}

/** Every toast shown since the viewer was loaded, oldest first. */
export const toastTexts = (page) => page.evaluate(() => window.__toastLog);

/** Waits for a toast with exactly this text. */
export function waitToast(page, text) {
  return page.waitForFunction((t) => window.__toastLog.includes(t), text);
}

/** Waits until the view has come to rest on page index i (jumps scroll smoothly). */
export async function settleOn(page, i) {
  await waitUntil(page, async (want) => {
    const { activeViewer } = await import('/ui/js/app/viewers.js');
    return activeViewer()?.current === want && document.getElementById('pageInput').value === String(want + 1);
  }, i, { timeout: 10000 });
  await scrollSettled(page);
}

export const tabNames = (page) => page.evaluate(() => window.__lumvo.tabsApi.domOrder());
export const activeName = (page) => page.$eval('#tabList .tab.active .tab-name', (e) => e.textContent);

/** Waits until PDF page i shows its text layer over a canvas drawn for its present width. */
export function waitPageDrawn(page, i) {
  return waitUntil(page, async (index) => {
    const { activeViewer } = await import('/ui/js/app/viewers.js');
    const v = activeViewer();
    const ph = document.querySelector(`#pages .page[data-index="${index}"]`);
    return !!ph && !!v && v.stats().running.length === 0 && !v.pageView(index).isStale() && !!ph.querySelector('.textLayer');
  }, i, { timeout: 10000 });
}

/** Records whether the viewer prevented the default action of each key press. */
export async function recordKeyDefaults(page) {
  await page.evaluate(() => {
    window.__keys = [];
    window.addEventListener('keydown', (e) => window.__keys.push({ key: e.key, prevented: e.defaultPrevented }));
  });
}

/**
 * One browser for a test file with the /docs/ documents mounted, and a freshly loaded viewer
 * before every test; `use(ctx)` receives the browser context once it is up. `names` picks the
 * small documents mounted besides the fixed ones.
 */
export function viewerSuite(use, { clipboard = false, names } = {}) {
  let ctx;
  before(async () => {
    ctx = await openBrowser({ mounts: docMounts(names) });
    if (clipboard) await ctx.browser.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: ctx.server.url });
    // every test starts from nothing saved (spread view, recent list and rail choice persist)
    await ctx.page.addInitScript(() => { if (location.pathname.endsWith('/index.html')) localStorage.clear(); });
    use(ctx);
  });
  after(async () => { await ctx?.close(); });
  beforeEach(async () => {
    await ctx.page.setViewportSize({ width: 1240, height: 840 });
    await loadViewer(ctx.page, ctx.url);
  });
}
