// The page's first script (a plain one): it asks the host at once for the saved state, the start-up
// document and the pending paths, starts reading that document, and starts the engine its name calls for (PDF.js
// and its one shared worker for *.pdf, the OFD reader for *.ofd), before the viewer has
// booted (all of its modules asked for at once); a PDF handed over later starts PDF.js too. Boot takes the answers, each once.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, TEST_PAGE } from '../support/browser.mjs';

let ctx;
before(async () => { ctx = await openBrowser(); });
after(async () => { await ctx?.close(); });

/**
 * Loads first-requests.js under a fake host whose start-up file is `startup`, then hands
 * `handed` over. With `offered` ('bytes' or 'failing bytes') the host offers the start-up
 * document with bytes on their way, which come or fail.
 */
function firstRequests(startup, handed, offered = null) {
  return ctx.page.evaluate(async ({ startup, handed, offered }) => {
    const listeners = [];
    const asked = [];
    let readAsked;
    const reading = new Promise((resolve) => { readAsked = resolve; });
    window.HostBridge = {
      invoke: async (name, args) => {
        asked.push(name === 'read_file' ? `read_file ${args.path}` : name);
        if (name === 'read_file') readAsked();
        if (name === 'startup_file') return startup;
        if (name === 'read_file') return new Uint8Array([1, 2, 3]);
        return name === 'load_state' ? '{"recent":[]}' : null;
      },
      listen: (event, handler) => { listeners.push([event, handler]); return Promise.resolve(() => {}); },
    };
    if (offered) {
      let once = { path: startup, bytes: offered === 'bytes' ? Promise.resolve(new Uint8Array([9, 9])) : Promise.reject('无法读取文件') };
      window.HostBridge.takeStartupDocument = () => { const o = once; once = null; return o; };
    }
    let workersStarted = 0;
    const OwnWorker = window.Worker;
    window.Worker = class extends OwnWorker {
      constructor(...args) { super(...args); workersStarted += 1; }
    };
    // the page's engine lists, which the first script reads from the page
    const page = await (await fetch('/ui/index.html')).text();
    const lists = document.createElement('script');
    lists.type = 'application/json';
    lists.id = 'engineModules';
    lists.textContent = /<script type="application\/json" id="engineModules">(.*?)<\/script>/.exec(page)[1];
    document.head.append(lists);
    const ENGINE_MODULES = JSON.parse(lists.textContent);
    const libraryRequested = () => !!document.querySelector('script[src$="pdf.min.js"]');
    const ofdRequested = () => performance.getEntriesByType('resource').some((e) => e.name.endsWith('/ui/js/ofd.js'));
    await new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = '/ui/js/app/first-requests.js';
      script.onload = resolve;
      script.onerror = reject;
      document.head.append(script);
    });
    const early = await import('/ui/js/app/first-answers.js');
    const path = await early.takeStartupFile();
    if (path && offered !== 'bytes') await reading;
    await new Promise((r) => setTimeout(r, 0)); // the answer's handlers have run
    // The engine's load starts once its warm-up module has arrived: wait for the one that
    // must come; the others must still not have come at the end.
    const tick = () => new Promise((r) => setTimeout(r, 20));
    while (/\.pdf$/i.test(path || '') && !libraryRequested()) await tick();
    while (/\.ofd$/i.test(path || '') && !ofdRequested()) await tick();
    const atStart = { pdf: libraryRequested(), ofd: ofdRequested() };
    const linked = (kind) => ENGINE_MODULES[kind].every((m) => document.querySelector(`link[rel="modulepreload"][href$="/ui/${m}"]`));
    const preloadedAtStart = { pdf: linked('pdf'), ofd: linked('ofd') };
    const taken = {
      state: await early.takeSavedState(),
      bytes: path ? Array.from(await early.takeEarlyRead(path)) : null,
      again: [early.takeSavedState(), early.takeStartupFile(), path && early.takeEarlyRead(path)],
    };
    for (const [event, handler] of listeners) if (event === 'open-file') handler(handed);
    const handedPath = typeof handed === 'string' ? handed : handed?.payload;
    while (/\.pdf$/i.test(handedPath || '') && !libraryRequested()) await tick();
    while (/\.ofd$/i.test(handedPath || '') && !ofdRequested()) await tick();
    const afterHandOver = libraryRequested();
    let workerReady = false;
    if (afterHandOver) {
      // The worker started beside the library opens documents, and says once that it is ready.
      const { loadPdfJs, sharedPdfWorker } = await import('/ui/js/pdf/loader.js');
      const lib = await loadPdfJs();
      const worker = sharedPdfWorker(lib);
      const pdf = '%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n'
        + '3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n';
      const doc = await lib.getDocument({ data: new TextEncoder().encode(pdf), worker, isEvalSupported: false }).promise;
      const pages = doc.numPages;
      await doc.destroy();
      workerReady = pages === 1 && performance.getEntriesByName('worker-ready').length === 1 && worker === sharedPdfWorker(lib)
        && workersStarted === 1;
    }
    return { asked, atStart, preloadedAtStart, taken, afterHandOver, workerReady };
  }, { startup, handed, offered });
}

test('the first script asks for everything at once and starts the engine the names call for', async (t) => {
  const cases = [
    ['a PDF at start', '/home/u/报告.PDF', null, { pdf: true, ofd: false }, true],
    ['an OFD at start, a PDF handed over later', '/home/u/发票.ofd', '/home/u/paper.pdf', { pdf: false, ofd: true }, true],
    ['nothing at start, an OFD handed over', null, { payload: '/tmp/a.ofd' }, { pdf: false, ofd: false }, false],
  ];
  for (const [name, startup, handed, atStart, pdfInTheEnd] of cases) {
    await t.test(name, async () => {
      await ctx.page.goto(ctx.url(TEST_PAGE));
      const got = await firstRequests(startup, handed);
      const reads = startup ? [`read_file ${startup}`] : [];
      assert.deepEqual(got.asked, ['load_state', 'startup_file', 'take_pending_files', ...reads]);
      assert.deepEqual(got.atStart, atStart);
      // The OFD reader draws JBIG2 pictures through the PDF modules: its list holds them.
      const preloaded = { pdf: atStart.pdf || atStart.ofd, ofd: atStart.ofd };
      assert.deepEqual(got.preloadedAtStart, preloaded, 'all of the engine\'s modules asked for at once');
      assert.deepEqual(got.taken, { state: '{"recent":[]}', bytes: startup ? [1, 2, 3] : null, again: [null, null, startup && null] });
      assert.deepEqual([got.afterHandOver, got.workerReady], [pdfInTheEnd, pdfInTheEnd]);
    });
  }
});

test('a start-up document the host offers is neither asked for nor read again, unless its bytes fail', async (t) => {
  const cases = [
    ['an OFD offered with its bytes', '/home/u/发票.ofd', 'bytes', [], [9, 9], { pdf: false, ofd: true }],
    ['a PDF whose offered bytes fail', '/home/u/paper.pdf', 'failing bytes', ['read_file /home/u/paper.pdf'], [1, 2, 3], { pdf: true, ofd: false }],
  ];
  for (const [name, startup, offered, reads, bytes, atStart] of cases) {
    await t.test(name, async () => {
      await ctx.page.goto(ctx.url(TEST_PAGE));
      const got = await firstRequests(startup, null, offered);
      assert.deepEqual(got.asked, ['load_state', 'take_pending_files', ...reads]);
      assert.deepEqual(got.atStart, atStart);
      assert.deepEqual(got.taken, { state: '{"recent":[]}', bytes, again: [null, null, null] });
    });
  }
});
