// Start-up with a host: the boot's order of commands, pending and start-up files, the open-file
// event, the persisted state's text, and read failures. The host is a scripted stand-in bridge.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser } from '../../support/browser.mjs';
import { OFD_TYPE, ofdOfPages, waitDocument, toasts } from './viewer-fixtures.mjs';

const mounts = {};
for (const name of ['a', 'b', 'c', 'd']) mounts[`/docs/${name}.ofd`] = { body: ofdOfPages(2), type: OFD_TYPE };

let ctx;
before(async () => { ctx = await openBrowser({ mounts }); });
after(async () => { await ctx?.close(); });

/**
 * Installs a stand-in HostBridge before the page's scripts run. `script` gives the replies:
 * { state, pending, startup, asArray, handedFirst } ; every call is logged in window.__calls.
 */
function fakeHost(script) {
  window.__calls = [];
  window.__handlers = {};
  const replies = {
    load_state: () => script.state ?? '',
    take_pending_files: (() => { let first = true; return () => { const p = first ? script.pending ?? [] : []; first = false; return p; }; })(),
    startup_file: () => script.startup ?? '',
    save_state: () => null,
    read_file: async ({ path }) => {
      if (path.includes('missing')) throw '文件不存在';
      const bytes = new Uint8Array(await (await fetch(path)).arrayBuffer());
      return script.asArray ? Array.from(bytes) : bytes;
    },
  };
  window.HostBridge = {
    invoke: async (name, args) => {
      window.__calls.push([name, args ?? null]);
      if (!replies[name]) throw `unknown command ${name}`;
      return replies[name](args ?? {});
    },
    listen: async (event, handler) => {
      window.__calls.push(['listen', event]);
      // a later launch's path arrives the moment the first listener is in
      if (script.handedFirst && !window.__handlers[event]) handler(script.handedFirst);
      window.__handlers[event] = handler;
      return () => {};
    },
    currentWindow: () => ({ setBackgroundColor: async () => {} }),
  };
}

async function bootWithHost(script, query = '') {
  const page = await ctx.browser.newPage();
  await page.addInitScript(fakeHost, script);
  await page.goto(ctx.url(`/ui/index.html${query}`));
  await page.waitForFunction(() => !!window.__lumvo);
  return page;
}

const calls = (page) => page.evaluate(() => window.__calls);
const tabNames = (page) => page.evaluate(() => window.__lumvo.tabs.map((t) => t.name));

test('boot asks for the state and the start-up file at once, and opens pending files before the start-up file', async () => {
  const page = await bootWithHost({
    state: JSON.stringify({ recent: ['/old/x.pdf'], spread: false, theme: 'system', railOn: true }),
    pending: ['/docs/a.ofd', '/docs/b.ofd'],
    startup: '/docs/c.ofd',
  });
  await page.waitForFunction(() => window.__lumvo.tabs.length === 3 && window.__lumvo.tabs.every((t) => t.loaded));
  assert.deepEqual(await tabNames(page), ['a.ofd', 'b.ofd', 'c.ofd']);
  const names = (await calls(page)).map(([n, a]) => (n === 'read_file' ? `read ${a.path}` : n));
  // The first script asks for the state and the start-up file before any module runs (and
  // reads that file as soon as it is named, which may come before or after boot takes the
  // pending list); boot asks for neither again, and reads each file once.
  assert.deepEqual(names.filter((n) => n !== 'listen').slice(0, 2), ['load_state', 'startup_file']);
  assert.deepEqual(['load_state', 'startup_file', 'take_pending_files'].map((n) => names.filter((m) => m === n).length), [1, 1, 1]);
  assert.ok(names.indexOf('listen') < names.indexOf('take_pending_files'), names.join());
  assert.deepEqual(names.filter((n) => n.startsWith('read')).sort(), ['read /docs/a.ofd', 'read /docs/b.ofd', 'read /docs/c.ofd']);
  const saved = await page.evaluate(() => window.__calls.filter(([n]) => n === 'save_state').map(([, a]) => a.data));
  const last = saved.at(-1);
  assert.match(last, /^\{"recent":\[.*\],"spread":false,"theme":"system","railOn":true,"places":\[.*\]\}$/);
  assert.deepEqual(JSON.parse(last).recent, ['/docs/c.ofd', '/docs/b.ofd', '/docs/a.ofd', '/old/x.pdf']);
  assert.equal(await page.evaluate(() => localStorage.getItem('ofd-recent')), null, 'with a host the state goes through the host only');
  await page.close();
});

test('a path handed over before the viewer listens opens once, after the pending ones, and empties the pending list', async () => {
  // The host appends a handed-over path to its list and emits it: it may come both ways.
  const page = await bootWithHost({ pending: ['/docs/a.ofd', '/docs/d.ofd'], handedFirst: '/docs/d.ofd', startup: '/docs/c.ofd' });
  await page.waitForFunction(() => window.__lumvo.tabs.length === 3 && window.__lumvo.tabs.every((t) => t.loaded));
  assert.deepEqual(await tabNames(page), ['a.ofd', 'd.ofd', 'c.ofd']);
  const names = (await calls(page)).map(([n]) => n);
  assert.equal(names.filter((n) => n === 'take_pending_files').length, 2, names.join());
  await page.close();
});

test('once page 1 of the first document is drawn and the viewer has rested, the other engine is loaded too', async () => {
  const page = await bootWithHost({ startup: '/docs/a.ofd' });
  await page.waitForFunction(() => window.__lumvo.tabs.length === 1 && window.__lumvo.tabs[0].loaded);
  // The OFD's page has been drawn: PDF.js and its worker follow, ready for a PDF handed over.
  await page.waitForFunction(() => !!globalThis.pdfjsLib && performance.getEntriesByName('worker-ready').length === 1, null, { timeout: 20000 });
  await page.close();
});

test('an open-file event during an open waits its turn and empties the pending list', async () => {
  const page = await bootWithHost({ startup: '/docs/a.ofd', asArray: true });
  await page.waitForFunction(() => window.__handlers['open-file'] && window.__calls.some(([n]) => n === 'startup_file'));
  await page.evaluate(() => { window.__handlers['open-file']('/docs/d.ofd'); window.__handlers['open-file'](''); });
  await page.waitForFunction(() => window.__lumvo.tabs.length === 2 && window.__lumvo.tabs.every((t) => t.loaded));
  assert.deepEqual(await tabNames(page), ['a.ofd', 'd.ofd']);
  const takes = await page.evaluate(() => window.__calls.filter(([n]) => n === 'take_pending_files').length);
  assert.equal(takes, 3, 'once at boot and once per event, the empty payload included');
  await waitDocument(page);
  assert.equal(await page.$eval('#docName', (e) => e.textContent), 'd.ofd');
  await page.close();
});

test('a read failure shows the host\'s message and leaves the recent list alone', async () => {
  const page = await bootWithHost({ state: '{"recent":["/docs/a.ofd"]}', startup: '/docs/missing.ofd' });
  await page.waitForFunction(() => document.querySelector('#toasts .toast.err'));
  assert.deepEqual(await toasts(page), ['打开失败：文件不存在']);
  assert.deepEqual(await tabNames(page), []);
  assert.equal(await page.$eval('#busy', (e) => e.classList.contains('on')), false);
  assert.equal(await page.evaluate(() => window.__calls.filter(([n]) => n === 'save_state').length), 0);
  assert.deepEqual(await page.$$eval('#recentList .recent-item', (els) => els.map((e) => e.dataset.tip)), ['/docs/a.ofd']);
  await page.close();
});

test('unreadable state gives the defaults; a state without railOn shows the rail', async (t) => {
  const cases = [
    ['malformed', '{"recent": [', { recent: 0, railActive: true }],
    ['without railOn', '{"recent":["/p/q.ofd"],"spread":true}', { recent: 1, railActive: true }],
    ['rail off', '{"railOn":false}', { recent: 0, railActive: false }],
  ];
  for (const [name, stateText, expected] of cases) {
    await t.test(name, async () => {
      const page = await bootWithHost({ state: stateText });
      await page.waitForFunction(() => window.__calls.some(([n]) => n === 'startup_file'));
      const got = await page.evaluate(() => ({
        recent: document.querySelectorAll('#recentList .recent-item').length,
        railActive: document.getElementById('btnSide').classList.contains('active'),
      }));
      assert.deepEqual(got, expected);
      await page.close();
    });
  }
});

test('with src the host\'s documents are left alone', async () => {
  const page = await bootWithHost({ pending: ['/docs/a.ofd'], startup: '/docs/b.ofd' }, '?src=/docs/c.ofd');
  await page.waitForFunction(() => window.__lumvo.tabs.length === 1 && window.__lumvo.tabs[0].loaded);
  const names = (await calls(page)).map(([n]) => n);
  assert.ok(!names.includes('listen') && !names.includes('take_pending_files') && !names.includes('startup_file'), names.join());
  assert.deepEqual(await tabNames(page), ['c.ofd']);
  await page.close();
});
