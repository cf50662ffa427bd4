// The toolbar in a small window (800×600): labels stay on one line and every control stays
// inside the window; the document name gives way first.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { viewerSuite, openDocs } from './viewer-page.mjs';

let page;
viewerSuite((c) => { page = c.page; }, { names: ['a-rather-long-document-name-that-would-push-the-toolbar-aside.pdf'] });

const toolbar = () => page.evaluate(() => {
  const label = document.querySelector('#btnOpen span');
  const lineHeight = parseFloat(getComputedStyle(label).lineHeight) || label.getBoundingClientRect().height;
  const outside = [...document.querySelectorAll('#bar button')]
    .filter((b) => b.offsetParent && b.getBoundingClientRect().right > window.innerWidth + 0.5).map((b) => b.id);
  return { openLines: Math.round(label.getBoundingClientRect().height / lineHeight), outside };
});

test('at 800×600 "打开" keeps to one line and no toolbar button leaves the window', async () => {
  await page.setViewportSize({ width: 800, height: 600 });
  assert.deepEqual(await toolbar(), { openLines: 1, outside: [] }, 'no document');
  await openDocs(page, '/docs/a-rather-long-document-name-that-would-push-the-toolbar-aside.pdf');
  assert.deepEqual(await toolbar(), { openLines: 1, outside: [] }, 'a document with a long name');
});
