// Headless Chromium (Debian's package) driven by playwright-core, with the static server.
// Usage in a test file:
//   const ctx = await openBrowser();      // { browser, page, server, url(path), close() }
//   await ctx.page.goto(ctx.url(TEST_PAGE));
//   const r = await ctx.page.evaluate(async () => { const m = await import('/ui/js/zip.js'); ... });
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer } from './server.mjs';

export const CHROMIUM = process.env.CHROMIUM_PATH || '/usr/bin/chromium';

const ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-dev-shm-usage', '--font-render-hinting=none',
];

export async function launchChromium(extraArgs = []) {
  const profile = mkdtempSync(join(tmpdir(), 'lumvo-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: [...ARGS, ...extraArgs],
    viewport: { width: 1240, height: 840 },
  });
  return {
    context,
    profile,
    close: async () => {
      await context.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export const TEST_PAGE = '/ui/__test__.html';
const TEST_PAGE_HTML = '<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><title>Lumvo v1.2.0</title></head><body></body></html>';

/**
 * Starts the server and a browser with one page; collects console messages in `logs`.
 * `TEST_PAGE` is an empty page served beside the real one, so module code that resolves
 * addresses against the document (./vendor/...) behaves as it does in the viewer.
 */
export async function openBrowser({ mounts = {}, args } = {}) {
  const server = await startServer({ mounts: { [TEST_PAGE]: { body: TEST_PAGE_HTML, type: 'text/html; charset=utf-8' }, ...mounts } });
  const chrome = await launchChromium(args);
  const page = chrome.context.pages()[0] || (await chrome.context.newPage());
  const logs = [];
  page.on('console', (m) => logs.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => logs.push({ type: 'pageerror', text: String(e) }));
  return {
    browser: chrome.context,
    profile: chrome.profile,
    page,
    server,
    logs,
    url: (p) => server.url + p,
    close: async () => {
      await chrome.close();
      await server.close();
    },
  };
}

/**
 * A browser on the test page for a whole test file, opened before its first test and closed
 * after its last; the returned object reads through to the open one (`page`, `url`, `logs`…).
 */
export function testPageSession(options = {}) {
  let ctx = null;
  before(async () => {
    ctx = await openBrowser(options);
    await ctx.page.goto(ctx.url(TEST_PAGE));
  });
  after(async () => { await ctx?.close(); });
  return new Proxy({}, { get: (_, key) => ctx?.[key] });
}

/**
 * Waits until `predicate(arg)`, run in the page, gives a truthy value (awaited: it may be
 * async, which `page.waitForFunction` would take as truthy at once, being a promise), and
 * resolves with that value. `predicate` is sent as source: it sees only its argument.
 */
export function waitUntil(page, predicate, arg = null, { timeout = 30000, polling = 16 } = {}) {
  return page.evaluate(async ([source, value, limit, every]) => {
    const test = (0, eval)(source);
    const started = performance.now();
    for (;;) {
      const result = await test(value);
      if (result) return result;
      if (performance.now() - started > limit) throw new Error(`timed out after ${limit} ms waiting for: ${source.slice(0, 160)}`);
      await new Promise((resolve) => setTimeout(resolve, every));
    }
  }, [predicate.toString(), arg, timeout, polling]);
}

/** Puts the page's clock in the time zone `zone` (an IANA name), whatever the machine's. */
export async function setTimeZone(page, zone) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setTimezoneOverride', { timezoneId: zone });
}
