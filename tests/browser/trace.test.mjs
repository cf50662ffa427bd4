// Start-up marks in the browser: a performance mark and one report to the host's trace
// per name (per subject, when one is given), carrying the moment the page reached it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, TEST_PAGE } from '../support/browser.mjs';

let ctx;
before(async () => {
  ctx = await openBrowser();
  await ctx.page.goto(ctx.url(TEST_PAGE));
});
after(async () => { await ctx?.close(); });

test('each mark is taken once per subject and reported with the time it was reached', async () => {
  const r = await ctx.page.evaluate(async () => {
    const reports = [];
    Object.defineProperty(window, '__lumvoTrace', { value: (what, at) => reports.push({ what, at }) });
    const { mark } = await import('/ui/js/trace.js');
    const first = {};
    const second = {};
    const before = performance.timeOrigin + performance.now();
    mark('engine-loaded');
    mark('engine-loaded');
    mark('document-parsed', first);
    mark('first-page-drawn', first);
    mark('first-page-drawn', first);
    mark('document-parsed', second);
    mark('first-page-drawn', second);
    const afterAll = performance.timeOrigin + performance.now();
    const entries = performance.getEntriesByType('mark').map((e) => e.name);
    return { reports, before, afterAll, entries };
  });
  assert.deepEqual(r.reports.map((x) => x.what),
    ['engine-loaded', 'document-parsed', 'first-page-drawn', 'document-parsed', 'first-page-drawn']);
  for (const { at } of r.reports) assert.ok(at >= r.before - 1 && at <= r.afterAll + 1, `${at} outside ${r.before}…${r.afterAll}`);
  assert.deepEqual(r.entries, ['engine-loaded', 'document-parsed', 'first-page-drawn', 'document-parsed', 'first-page-drawn']);
});

test('without a host trace the marks are still recorded and nothing fails', async () => {
  await ctx.page.reload();
  const entries = await ctx.page.evaluate(async () => {
    const { mark } = await import('/ui/js/trace.js');
    mark('worker-ready');
    mark('worker-ready');
    return performance.getEntriesByType('mark').map((e) => e.name);
  });
  assert.deepEqual(entries, ['worker-ready']);
});
