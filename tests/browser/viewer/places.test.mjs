// Each document opened again comes back at the page and zoom it was left at: after its tab
// closed, after the window was opened anew (the saved state), per path; a page asked for by
// the start-up query wins.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { OFD_TYPE, ofdOfPages, openViewer, viewerSession, viewerCall, waitDocument, scrollSettled } from './viewer-fixtures.mjs';

const ctx = viewerSession({
  '/docs/long.ofd': { body: ofdOfPages(20), type: OFD_TYPE },
  '/docs/other.ofd': { body: ofdOfPages(6), type: OFD_TYPE },
});

async function open(path) {
  await ctx.page.evaluate((p) => { window.__lumvo.open(p); }, path);
  await ctx.page.waitForFunction((name) => document.getElementById('docName').textContent === name.split('/').pop()
    && !document.getElementById('busy').classList.contains('on'), path);
  await waitDocument(ctx.page);
  await scrollSettled(ctx.page);
}

const view = () => ctx.page.evaluate(() => ({ page: document.getElementById('pageInput').value, zoom: document.getElementById('zoomLabel').textContent }));

test('a document comes back where it was left: after its tab closed and after a new start', async () => {
  await openViewer(ctx.page, ctx.url);
  await ctx.page.evaluate(() => localStorage.clear());
  await open('/docs/long.ofd');
  const fitted = (await view()).zoom;
  await viewerCall(ctx.page, (pv) => pv.setZoom(1.5, 'custom'));
  await viewerCall(ctx.page, (pv, s, i) => pv.goPage(i), 11);
  await scrollSettled(ctx.page);
  assert.deepEqual(await view(), { page: '12', zoom: '150%' });
  await open('/docs/other.ofd');
  await viewerCall(ctx.page, (pv, s, i) => pv.goPage(i), 3);
  await scrollSettled(ctx.page);

  await ctx.page.evaluate(() => window.__lumvo.close(window.__lumvo.tabs[0].id));
  await ctx.page.waitForFunction(() => window.__lumvo.tabs.length === 1);
  await open('/docs/long.ofd');
  assert.deepEqual(await view(), { page: '12', zoom: '150%' }, 'after its tab closed');

  // the other document's place is written a moment after its reading rests
  await ctx.page.waitForFunction(() => JSON.parse(localStorage.getItem('ofd-recent') || '{}').places?.some((p) => p.path === '/docs/other.ofd' && p.page === 3));
  await openViewer(ctx.page, ctx.url);
  await open('/docs/other.ofd');
  assert.deepEqual(await view(), { page: '4', zoom: fitted }, 'after a new start, fitted as it was');
  await open('/docs/long.ofd');
  assert.deepEqual(await view(), { page: '12', zoom: '150%' });
});

test('the start-up query\'s document opens as the query asks, not where it was left', async () => {
  await openViewer(ctx.page, ctx.url, '?src=/docs/long.ofd');
  await waitDocument(ctx.page);
  assert.equal((await view()).page, '1');
  await openViewer(ctx.page, ctx.url, '?src=/docs/long.ofd&page=3');
  await waitDocument(ctx.page);
  await scrollSettled(ctx.page);
  assert.equal((await view()).page, '3');
});
