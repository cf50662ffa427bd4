// Warming PDF.js up at start: a start-up document or a handed-over one named *.pdf starts
// the library and its one shared worker before any bytes are read; other names start nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, TEST_PAGE } from '../support/browser.mjs';

let ctx;
before(async () => { ctx = await openBrowser(); });
after(async () => { await ctx?.close(); });

/** Loads warm-up.js under a fake host whose start-up file is `startup`, then hands `handed` over. */
function warmUp(startup, handed) {
  return ctx.page.evaluate(async ({ startup, handed }) => {
    const listeners = [];
    let answered;
    const asked = new Promise((resolve) => { answered = resolve; });
    window.HostBridge = {
      invoke: async (name) => { answered(name); return name === 'startup_file' ? startup : null; },
      listen: (event, handler) => { listeners.push([event, handler]); return Promise.resolve(() => {}); },
    };
    const libraryRequested = () => !!document.querySelector('script[src$="pdf.min.js"]');
    await import('/ui/js/pdf/warm-up.js');
    const command = await asked;
    await new Promise((r) => setTimeout(r, 0)); // the answer's handler has run
    const atStart = libraryRequested();
    for (const [event, handler] of listeners) if (event === 'open-file') handler(handed);
    const afterHandOver = libraryRequested();
    let workerReady = false;
    if (afterHandOver) {
      const { loadPdfJs, sharedPdfWorker } = await import('/ui/js/pdf/loader.js');
      const lib = await loadPdfJs();
      await sharedPdfWorker(lib).promise;
      workerReady = performance.getEntriesByName('worker-ready').length === 1;
    }
    return { command, atStart, afterHandOver, workerReady };
  }, { startup, handed });
}

test('a PDF named at start loads the library and starts the worker', async () => {
  await ctx.page.goto(ctx.url(TEST_PAGE));
  assert.deepEqual(await warmUp('/home/u/报告.PDF', null), { command: 'startup_file', atStart: true, afterHandOver: true, workerReady: true });
});

test('an OFD at start loads nothing; a PDF handed over later does', async () => {
  await ctx.page.goto(ctx.url(TEST_PAGE));
  assert.deepEqual(await warmUp('/home/u/发票.ofd', '/home/u/paper.pdf'), { command: 'startup_file', atStart: false, afterHandOver: true, workerReady: true });
});

test('no start-up file and an OFD handed over load nothing', async () => {
  await ctx.page.goto(ctx.url(TEST_PAGE));
  assert.deepEqual(await warmUp(null, { payload: '/tmp/a.ofd' }), { command: 'startup_file', atStart: false, afterHandOver: false, workerReady: false });
});
