// The settings panel through the real page: opening and closing, the association switch with
// and without a host, and the about block.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser } from '../../support/browser.mjs';
import { loadViewer, waitToast, toastTexts } from './viewer-page.mjs';
import { hostPage, hostCalls } from './fake-host.mjs';
import { VERSION } from '../../../ui/js/app-identity.js';

let ctx;
before(async () => { ctx = await openBrowser(); });
after(async () => { await ctx?.close(); });

const assocView = (page) => page.evaluate(() => ({
  checked: document.getElementById('swAssoc').getAttribute('aria-checked'),
  busy: document.getElementById('swAssoc').classList.contains('busy'),
  note: document.getElementById('assocNote').className + ' | ' + document.getElementById('assocNote').textContent,
}));

const panelOpen = (page) => page.evaluate(() => ['settingsMask', 'settings'].map((id) => document.getElementById(id).classList.contains('on')));

test('without a host the switch is off and inert, and the about block keeps its dash', async () => {
  const page = await hostPage(ctx, { replies: null });
  await loadViewer(page, ctx.url);
  await page.click('#btnSettings');
  const expected = { checked: 'false', busy: true, note: 'set-note err | 文件关联仅在桌面程序中生效' };
  assert.deepEqual(await assocView(page), expected);
  assert.equal(await page.$eval('#rowAssoc', (e) => getComputedStyle(e).opacity), '0.55');
  await page.click('#rowAssoc', { position: { x: 10, y: 10 } });
  await page.focus('#swAssoc');
  await page.keyboard.press('Enter');
  assert.deepEqual(await assocView(page), expected);
  assert.deepEqual(await toastTexts(page), []);
  assert.deepEqual(await page.evaluate(() => [document.getElementById('setVer').textContent, document.getElementById('setExePath').textContent]), [`v${VERSION}`, '—']);
  await page.close();
});

test('the panel opens from the toolbar and closes by its button, the mask and Escape', async () => {
  const page = await hostPage(ctx, { replies: null });
  await loadViewer(page, ctx.url);
  const closers = [
    () => page.click('#btnSetClose'),
    () => page.mouse.click(5, 5), // on the mask, outside the panel
    () => page.keyboard.press('Escape'),
  ];
  for (const close of closers) {
    await page.click('#btnSettings');
    assert.deepEqual(await panelOpen(page), [true, true]);
    await close();
    assert.deepEqual(await panelOpen(page), [false, false]);
  }
  await page.close();
});

test('turning the association on and off through the host', async () => {
  const page = await hostPage(ctx, { replies: { assoc_set: { defer: true } } });
  await loadViewer(page, ctx.url);
  await page.click('#btnSettings');
  await page.waitForFunction(() => window.__fakeHost.calls.some(([c]) => c === 'assoc_status'));
  assert.deepEqual(await assocView(page), { checked: 'false', busy: false, note: 'set-note | ' });

  const steps = [
    // [how it starts, argument, host message, note in flight, note after, toast]
    [() => page.click('#swAssoc'), true, '', '正在写入文件关联…', 'set-note ok | 已关联', '已关联 .ofd 文件'],
    [() => page.click('#rowAssoc', { position: { x: 10, y: 10 } }), false, '', '正在取消关联…', 'set-note ok | 已取消关联', '已取消 .ofd 关联'],
    [async () => { await page.focus('#swAssoc'); await page.keyboard.press(' '); }, true, '已写入 3 项', '正在写入文件关联…', 'set-note ok | 已写入 3 项', '已关联 .ofd 文件'],
    [async () => { await page.focus('#swAssoc'); await page.keyboard.press('Enter'); }, false, '', '正在取消关联…', 'set-note ok | 已取消关联', '已取消 .ofd 关联'],
  ];
  for (const [start, enable, message, flight, after, toastText] of steps) {
    await start();
    await page.waitForFunction(() => window.__fakeHost.waiting.assoc_set);
    assert.deepEqual(await assocView(page), { checked: String(!enable), busy: true, note: `set-note | ${flight}` });
    await page.click('#rowAssoc', { position: { x: 10, y: 10 } }); // ignored while the change is in flight
    await page.evaluate((m) => window.__fakeHost.release('assoc_set', m), message);
    await waitToast(page, toastText);
    assert.deepEqual(await assocView(page), { checked: String(enable), busy: false, note: after });
    assert.deepEqual((await hostCalls(page, 'assoc_set')).at(-1), { enable });
  }
  assert.equal((await hostCalls(page, 'assoc_set')).length, steps.length);
  await page.close();
});

test('a failed change keeps the switch and reports the host error', async () => {
  const page = await hostPage(ctx, { replies: { assoc_status: 'ofd', assoc_set: { error: '无法写入文件关联 /x（权限不足）' } } });
  await loadViewer(page, ctx.url);
  await page.click('#btnSettings');
  await page.waitForFunction(() => document.getElementById('swAssoc').getAttribute('aria-checked') === 'true');
  assert.equal((await assocView(page)).note, 'set-note | 当前已关联：双击 .ofd 文件将用 Lumvo 打开');
  await page.click('#swAssoc');
  await waitToast(page, '关联设置失败：无法写入文件关联 /x（权限不足）');
  assert.deepEqual(await assocView(page), { checked: 'true', busy: false, note: 'set-note err | 操作失败：无法写入文件关联 /x（权限不足）' });
  await page.close();
});

test('an unreadable association state leaves the switch and says so', async () => {
  const page = await hostPage(ctx, { replies: { assoc_status: { error: 'gone' } } });
  await loadViewer(page, ctx.url);
  await page.click('#btnSettings');
  await page.waitForFunction(() => document.getElementById('assocNote').textContent !== '');
  assert.deepEqual(await assocView(page), { checked: 'false', busy: false, note: 'set-note err | 读取关联状态失败' });
  await page.close();
});

test('the about block: the version from the page title, the program and data folders from the host', async () => {
  const cases = [
    // [page title, app_dir reply, data_dir reply, version shown, program folder shown, data note shown]
    ['Lumvo', '/opt/lumvo', '/home/u/.config/Lumvo', `v${VERSION}`, '/opt/lumvo', '配置存放于 /home/u/.config/Lumvo'],
    ['Lumvo v2.10.3 (test)', { error: 'no' }, null, 'v2.10.3', '—', '配置存放于 ~/.config/Lumvo'],
  ];
  for (const [title, appDir, dataDir, version, folder, note] of cases) {
    const page = await hostPage(ctx, { replies: { app_dir: appDir, data_dir: dataDir } });
    await loadViewer(page, ctx.url);
    await page.evaluate((t) => { document.title = t; }, title);
    await page.click('#btnSettings');
    await page.waitForFunction(() => ['app_dir', 'data_dir'].every((n) => window.__fakeHost.calls.some(([c]) => c === n)));
    await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
    const shown = await page.evaluate(() => ['setVer', 'setExePath', 'setDataDir'].map((id) => document.getElementById(id).textContent));
    assert.deepEqual(shown, [version, folder, note], title);
    await page.close();
  }
});

test('the settings panel speaks of this platform: no Windows folders, registry or Windows setting', async () => {
  const page = await hostPage(ctx, { replies: { assoc_set: { defer: true }, data_dir: '/home/u/.config/Lumvo' } });
  await loadViewer(page, ctx.url);
  await page.click('#btnSettings');
  await page.click('#swAssoc');
  await page.waitForFunction(() => window.__fakeHost.waiting.assoc_set);
  const words = await page.evaluate(() => {
    const panel = document.getElementById('settings');
    const tips = [...panel.querySelectorAll('[data-tip], [title]')].map((e) => e.dataset.tip || e.title);
    return [panel.textContent, ...tips].join('\n');
  });
  await page.evaluate(() => window.__fakeHost.release('assoc_set', '已关联'));
  for (const word of ['%APPDATA%', 'Windows', '注册表']) assert.ok(!words.includes(word), `${word} in: ${words}`);
  assert.match(words, /正在写入文件关联…/);
  assert.match(words, /跟随系统的深色\/浅色设置/);
  await page.close();
});
