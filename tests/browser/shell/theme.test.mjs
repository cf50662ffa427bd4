// Appearance through the real page: the first paint, following the system, the user's pick,
// the native window background and the persisted choice.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, waitUntil } from '../../support/browser.mjs';
import { loadViewer, viewerState, waitToast } from './viewer-page.mjs';
import { hostPage, hostCalls, backgrounds } from './fake-host.mjs';

let ctx;
before(async () => { ctx = await openBrowser(); });
after(async () => { await ctx?.close(); });

const DARK_BG = [15, 17, 21, 255];
const LIGHT_BG = [233, 235, 238, 255];

/** Records the first value the page gives `data-theme`, before any module runs. */
const FIRST_PAINT_PROBE = `(() => {
  if (!location.pathname.endsWith('/index.html')) return;
  window.__firstTheme = null;
  new MutationObserver((list, obs) => {
    for (const m of list) if (m.attributeName === 'data-theme' && window.__firstTheme === null) {
      window.__firstTheme = m.target.getAttribute('data-theme');
      window.__modulesRan = !!window.__lumvo;
      obs.disconnect();
    }
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-theme'] });
})();`;

const storeTheme = (value) => `(() => { if (location.pathname.endsWith('/index.html')) localStorage.setItem('lumvo-theme', ${JSON.stringify(value)}); })();`;
const NO_STORAGE = `Object.defineProperty(window, 'localStorage', { get() { throw new Error('storage denied'); } });`;

const view = (page) => page.evaluate(() => ({
  theme: document.documentElement.getAttribute('data-theme'),
  note: document.getElementById('themeNote').textContent,
  meta: document.querySelector('meta[name="color-scheme"]').content,
  stored: localStorage.getItem('lumvo-theme'),
  pressed: [...document.querySelectorAll('#segTheme .seg-btn[aria-pressed="true"]')].map((b) => b.dataset.themeVal),
}));

test('the first paint applies the stored choice before the page logic runs', async () => {
  const cases = [
    // [stored value (null: none), system scheme, first theme]
    ['light', 'dark', 'light'],
    ['dark', 'light', 'dark'],
    [null, 'dark', 'dark'],
    [null, 'light', 'light'],
    ['system', 'light', 'light'],
    ['sepia', 'dark', 'dark'],
    ['storage unavailable', 'light', 'dark'],
  ];
  for (const [stored, scheme, first] of cases) {
    const init = [FIRST_PAINT_PROBE];
    if (stored === 'storage unavailable') init.unshift(NO_STORAGE);
    else if (stored !== null) init.push(storeTheme(stored));
    const page = await hostPage(ctx, { replies: null, colorScheme: scheme, init });
    await loadViewer(page, ctx.url);
    const r = await page.evaluate(() => [window.__firstTheme, window.__modulesRan]);
    assert.deepEqual(r, [first, false], `${stored} on ${scheme}`);
    await page.close();
  }
});

test('following the system: dark, then a live change to light, without rewriting the saved state', async () => {
  const page = await hostPage(ctx, { colorScheme: 'dark' });
  await loadViewer(page, ctx.url);
  assert.deepEqual(await view(page), {
    theme: 'dark', note: '跟随系统：当前系统为深色，界面显示为深色', meta: 'dark', stored: 'system', pressed: ['system'],
  });
  assert.deepEqual((await backgrounds(page)).at(-1), DARK_BG);
  const saves = (await hostCalls(page, 'save_state')).length;

  await page.emulateMedia({ colorScheme: 'light' });
  await page.waitForFunction(() => document.documentElement.getAttribute('data-theme') === 'light');
  assert.deepEqual(await view(page), {
    theme: 'light', note: '跟随系统：当前系统为浅色，界面显示为浅色', meta: 'light', stored: 'system', pressed: ['system'],
  });
  assert.deepEqual((await backgrounds(page)).at(-1), LIGHT_BG);
  assert.equal((await hostCalls(page, 'save_state')).length, saves);
  await page.close();
});

test('a fixed choice ignores the system turning light', async () => {
  const page = await hostPage(ctx, { colorScheme: 'dark', replies: { load_state: '{"recent":[],"spread":false,"theme":"dark","railOn":true}' } });
  await loadViewer(page, ctx.url);
  const bgCount = (await backgrounds(page)).length;
  await page.emulateMedia({ colorScheme: 'light' });
  await waitUntil(page, async () => (await import('/ui/js/app/state.js')).state._sysDark === false);
  assert.deepEqual(await view(page), { theme: 'dark', note: '', meta: 'dark', stored: 'dark', pressed: ['dark'] });
  assert.equal((await backgrounds(page)).length, bgCount);
  await page.close();
});

test('picking a theme: buttons and arrow keys, toasts, background and saved state', async () => {
  const page = await hostPage(ctx, { colorScheme: 'dark' });
  await loadViewer(page, ctx.url);
  await page.click('#btnSettings');
  await page.focus('#segTheme .seg-btn[data-theme-val="system"]');
  const steps = [
    // [action, choice, effective theme, toast]
    [() => page.keyboard.press('ArrowLeft'), 'light', 'light', '外观：浅色'], // from the first to the last
    [() => page.keyboard.press('ArrowRight'), 'system', 'dark', '外观：跟随系统'], // and round again
    [() => page.keyboard.press('ArrowRight'), 'dark', 'dark', '外观：深色'],
    [() => page.click('#segTheme .seg-btn[data-theme-val="light"] span'), 'light', 'light', '外观：浅色'],
  ];
  for (const [act, choice, effective, message] of steps) {
    await act();
    await waitToast(page, message);
    const v = await view(page);
    assert.deepEqual([v.pressed, v.theme, v.stored, v.meta], [[choice], effective, choice, effective], message);
    const focused = await page.evaluate(() => document.activeElement?.dataset?.themeVal ?? null);
    assert.equal(focused, choice, message);
    assert.deepEqual((await backgrounds(page)).at(-1), effective === 'dark' ? DARK_BG : LIGHT_BG);
    assert.equal(JSON.parse((await hostCalls(page, 'save_state')).at(-1).data).theme, choice);
  }
  await page.close();
});

test('the picked theme survives a reload', async () => {
  const page = await hostPage(ctx, { replies: null, colorScheme: 'light', init: [FIRST_PAINT_PROBE] });
  await loadViewer(page, ctx.url);
  assert.equal((await view(page)).theme, 'light');
  await page.click('#btnSettings');
  await page.click('#segTheme .seg-btn[data-theme-val="dark"]');
  await page.reload();
  await page.waitForFunction(() => window.__lumvo);
  assert.equal(await page.evaluate(() => window.__firstTheme), 'dark');
  assert.equal(await viewerState(page, (s) => s.theme), 'dark');
  assert.equal((await view(page)).theme, 'dark');
  await page.close();
});
