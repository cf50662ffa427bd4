// The counted busy tracker through the real page: the pill shows while any piece of work is
// open, shows the newest text, and an export that ends does not end an open still running.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { viewerSuite, openDocs, waitToast } from './viewer-page.mjs';

let page;
viewerSuite((c) => { page = c.page; });

const pill = () => page.evaluate(() => ({
  on: document.getElementById('busy').classList.contains('on'),
  text: document.getElementById('busyText').textContent,
}));

test('an export ending keeps the busy state of an open in progress; tab switching stays refused', async () => {
  await openDocs(page, '/docs/a.pdf', '/docs/b.pdf');
  await page.evaluate(async () => {
    const { beginBusy } = await import('/ui/js/app/busy.js');
    const { setBusy } = await import('/ui/js/app/feedback.js');
    window.__openBusy = beginBusy('正在读取文件…');
    setBusy(true, '正在生成图片…'); // an export starts
  });
  assert.deepEqual(await pill(), { on: true, text: '正在生成图片…' });
  await page.evaluate(async () => (await import('/ui/js/app/feedback.js')).setBusy(false)); // the export ends
  assert.deepEqual(await pill(), { on: true, text: '正在读取文件…' });
  await page.click('#tabList .tab:not(.active)');
  await waitToast(page, '正在加载文档，稍候再切换');
  await page.evaluate(() => { window.__openBusy.end(); window.__openBusy.end(); }); // a second end does nothing
  assert.equal((await pill()).on, false);
  assert.equal(await page.evaluate(() => window.__lumvo.busy()), 0);
});
