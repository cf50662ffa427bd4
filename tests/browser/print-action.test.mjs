// The viewer's print actions in Chromium with a stand-in host: Ctrl+P, the 打印 menu and
// the context menu each print the open document turned as viewed, with the progress
// "正在准备打印 {i}/{n}" and its cancel button; two to a sheet only for pages that fit.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser } from '../support/browser.mjs';
import { ofdFixture, pageXml, pathObject } from '../support/ofd-fixture.mjs';
import { hostCalls, hostPage } from './shell/fake-host.mjs';

const MARK = pathObject({ boundary: '0 0 20 20', data: 'M 0 0 L 20 0 L 20 20 L 0 20 C', attrs: 'Fill="true"', inner: '<ofd:FillColor Value="0 0 0"/>' });
const MOUNTS = {
  '/docs/发票.ofd': { body: ofdFixture({ pages: [pageXml(MARK), pageXml(MARK)], box: '0 0 210 140' }), type: 'application/ofd' },
  '/docs/报告.ofd': { body: ofdFixture({ pages: [pageXml(MARK), pageXml(MARK), pageXml(MARK)] }), type: 'application/ofd' },
};

const READ_FILE_SCRIPT = `(() => {
  const invoke = window.HostBridge.invoke;
  window.HostBridge.invoke = (name, args) => {
    if (name !== 'read_file') return invoke(name, args);
    return fetch(args.path).then((r) => r.arrayBuffer()).then((b) => new Uint8Array(b));
  };
})();`;

// Every text the progress box shows, and every toast.
const LOG_SCRIPT = `window.addEventListener('DOMContentLoaded', () => {
  window.__progressLog = [];
  window.__toastLog = [];
  new MutationObserver(() => {
    const pill = document.getElementById('busy');
    const t = pill.classList.contains('on') && pill.querySelector('.busy-cancel') ? document.getElementById('busyText').textContent : '';
    if (t && window.__progressLog.at(-1) !== t) window.__progressLog.push(t);
  }).observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ['class'] });
  new MutationObserver((list) => {
    for (const m of list) for (const n of m.addedNodes) if (n.classList?.contains('toast')) window.__toastLog.push(n.textContent);
  }).observe(document.getElementById('toasts'), { childList: true });
});`;

let ctx;
before(async () => { ctx = await openBrowser({ mounts: MOUNTS }); });
after(async () => { await ctx?.close(); });

async function viewer(path, replies = {}) {
  const page = await hostPage(ctx, { replies: { print_begin: 'job-1', print_run: 'printed', ...replies }, init: [READ_FILE_SCRIPT, LOG_SCRIPT] });
  await page.goto(ctx.url('/ui/index.html'));
  await page.waitForFunction(() => !!window.__lumvo);
  await page.evaluate((p) => window.__lumvo.open(p), path);
  await page.waitForFunction(() => window.__lumvo.tabs[0]?.loaded && document.querySelector('.page svg'));
  return page;
}

const printPages = async (page) => (await hostCalls(page, 'print_page')).map((a) => [Math.round(a.widthMm), Math.round(a.heightMm)]);

test('Ctrl+P, the 打印 menu and the context menu print the document turned as viewed', async () => {
  const page = await viewer('/docs/报告.ofd');
  await page.evaluate(() => window.__lumvo.rotate.page(1));
  const ways = [
    ['Ctrl+P', () => page.keyboard.press('Control+p')],
    ['menu', async () => { await page.click('#btnPrint'); await page.click('#printMenu [data-act="print"]'); }],
    ['context menu', async () => {
      // A right click where the page lies, without the scroll into view that would close the menu.
      const stage = await page.locator('#stage').boundingBox();
      await page.mouse.click(stage.x + stage.width / 2, stage.y + stage.height / 2, { button: 'right' });
      await page.click('#ctxMenu .ctx-item:has-text("打印…")');
    }],
  ];
  for (const [k, [way, act]] of ways.entries()) {
    await act();
    await page.waitForFunction((n) => window.__fakeHost.calls.filter(([c]) => c === 'print_run').length === n, k + 1);
    await page.waitForFunction(() => !document.getElementById('busy').classList.contains('on'));
    const runs = await hostCalls(page, 'print_run');
    // printing to a file proposes 报告.pdf beside the document
    assert.deepEqual(runs.at(-1), { job: 'job-1', title: '报告', twoUp: false, current: 0, document: '/docs/报告.ofd' }, way);
  }
  const pages = await printPages(page);
  assert.deepEqual(pages, Array(3).fill([[210, 297], [297, 210], [210, 297]]).flat(), 'page 2 printed turned, every time');
  assert.deepEqual(await page.evaluate(() => window.__progressLog.slice(0, 4)), ['正在准备打印…', '正在准备打印 1/3', '正在准备打印 2/3', '正在准备打印 3/3']);
  assert.deepEqual(await page.evaluate(() => window.__toastLog), ['已发送打印', '已发送打印', '已发送打印']);
  await page.close();
});

test('two to a sheet: offered for invoices, refused for A4 pages', async () => {
  const invoice = await viewer('/docs/发票.ofd');
  await invoice.click('#btnPrint');
  assert.equal(await invoice.isDisabled('#printMenu [data-act="twoUp"]'), false);
  await invoice.click('#printMenu [data-act="twoUp"]');
  await invoice.waitForFunction(() => window.__fakeHost.calls.some(([c]) => c === 'print_run'));
  assert.equal((await hostCalls(invoice, 'print_run'))[0].twoUp, true);
  assert.deepEqual(await printPages(invoice), [[210, 140], [210, 140]]);
  await invoice.close();

  const report = await viewer('/docs/报告.ofd');
  await report.click('#btnPrint');
  assert.equal(await report.isDisabled('#printMenu [data-act="twoUp"]'), true);
  await report.evaluate(() => window.__lumvo.print.run({ twoUp: true }));
  assert.deepEqual(await report.evaluate(() => window.__toastLog), ['页面大于半张 A4 纸，不能每张纸打印两页']);
  assert.deepEqual(await hostCalls(report, 'print_begin'), []);
  await report.close();
});

test('the cancel button stops preparing; the host drops the job and nothing is printed; the tab stays meanwhile', async () => {
  // The host holds page 1, so the user cancels while it travels.
  const page = await viewer('/docs/报告.ofd', { print_page: { defer: true } });
  await page.keyboard.press('Control+p');
  await page.waitForFunction(() => !!window.__fakeHost.waiting.print_page);
  await page.keyboard.press('Control+w');
  assert.equal(await page.evaluate(() => window.__lumvo.tabs.length), 1, 'the document being printed stays open');
  await page.click('#busy .busy-cancel');
  await page.evaluate(() => window.__fakeHost.release('print_page', 1));
  await page.waitForFunction(() => window.__fakeHost.calls.some(([c]) => c === 'print_cancel'));
  await page.waitForFunction(() => !document.getElementById('busy').classList.contains('on'));
  assert.equal((await hostCalls(page, 'print_page')).length, 1);
  assert.deepEqual(await hostCalls(page, 'print_run'), []);
  assert.deepEqual((await page.evaluate(() => window.__toastLog)).slice(1), ['已取消打印'], 'after the refused close');
  await page.close();
});

test('a failure of the host is told, and the next print works', async () => {
  const page = await viewer('/docs/发票.ofd', { print_run: { error: '打印失败：没有打印机' } });
  await page.keyboard.press('Control+p');
  await page.waitForFunction(() => window.__toastLog.length === 1);
  assert.deepEqual(await page.evaluate(() => window.__toastLog), ['打印失败：没有打印机']);
  await page.evaluate(() => { window.__fakeHost.replies.print_run = 'printed'; });
  await page.keyboard.press('Control+p');
  await page.waitForFunction(() => window.__toastLog.length === 2);
  assert.equal(await page.evaluate(() => window.__toastLog[1]), '已发送打印');
  await page.close();
});
