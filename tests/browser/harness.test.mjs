// The browser harness itself: Chromium starts, serves the page files, and the web
// facilities that the page relies on are there.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, TEST_PAGE } from '../support/browser.mjs';

let ctx;
before(async () => { ctx = await openBrowser(); });
after(async () => { await ctx?.close(); });

test('the page platform offers what the viewer uses', async () => {
  await ctx.page.goto(ctx.url(TEST_PAGE));
  const r = await ctx.page.evaluate(() => ({
    deflateRaw: (() => { try { new DecompressionStream('deflate-raw'); return true; } catch { return false; } })(),
    fontFace: typeof FontFace === 'function',
    domParser: typeof DOMParser === 'function',
  }));
  assert.deepEqual(r, { deflateRaw: true, fontFace: true, domParser: true });
});
