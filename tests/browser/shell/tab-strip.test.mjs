// The tabs strip with more tabs than fit: short names show whole, the active tab stays in
// view, the wheel scrolls the list, an edge that hides tabs says so, the list of open tabs
// switches to any of them, and "+" is never pushed out of the window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { viewerSuite, openDocs, activeName } from './viewer-page.mjs';

const LONG_NAME = '二〇二四年度第三季度财务报告与审计意见书（最终修订稿）.pdf';
const NAMES = [
  'hello.pdf', 'Page5.pdf', 'z.pdf', LONG_NAME,
  ...Array.from({ length: 9 }, (_, k) => `doc-${String(k + 1).padStart(2, '0')}.pdf`),
];

let page;
viewerSuite((c) => { page = c.page; }, { names: NAMES });

/** Where the active tab and "+" are against the strip, and how far the list is scrolled. */
const stripView = () => page.evaluate(() => {
  const strip = document.getElementById('tabs').getBoundingClientRect();
  const inside = (el) => {
    const r = el.getBoundingClientRect();
    return r.width > 0 && r.left >= strip.left - 0.5 && r.right <= strip.right + 0.5 && r.right <= window.innerWidth + 0.5;
  };
  const list = document.getElementById('tabList');
  return {
    active: inside(list.querySelector('.tab.active')),
    plus: inside(document.getElementById('btnNewTab')),
    scroll: list.scrollLeft,
    overflows: list.scrollWidth > list.clientWidth,
  };
});

test('with thirteen tabs the active tab and "+" stay in view, through opening and cycling', async () => {
  await page.setViewportSize({ width: 800, height: 600 });
  await openDocs(page, ...NAMES.map((n) => `/docs/${n}`));
  let view = await stripView();
  assert.equal(view.overflows, true, 'thirteen tabs do not fit 800 px');
  assert.deepEqual([view.active, view.plus], [true, true], 'after opening the thirteenth');

  const steps = [
    // [keys, active tab after]
    ['Control+Tab', 'hello.pdf'], // wraps to the first: the list scrolls back
    ['Control+Shift+Tab', 'doc-09.pdf'],
  ];
  for (const [keys, name] of steps) {
    await page.keyboard.press(keys);
    assert.equal(await activeName(page), name, keys);
    view = await stripView();
    assert.deepEqual([view.active, view.plus], [true, true], keys);
  }
  await page.setViewportSize({ width: 640, height: 600 }); // a narrower window
  await page.waitForFunction(() => innerWidth === 640);
  await page.waitForFunction(() => {
    const strip = document.getElementById('tabs').getBoundingClientRect();
    const r = document.querySelector('#tabList .tab.active').getBoundingClientRect();
    return r.left >= strip.left - 0.5 && r.right <= strip.right + 0.5;
  });
  assert.equal((await stripView()).plus, true, 'after the window narrowed');
});

test('the mouse wheel over the strip scrolls the tab list', async () => {
  await page.setViewportSize({ width: 800, height: 600 });
  await openDocs(page, ...NAMES.map((n) => `/docs/${n}`));
  const start = (await stripView()).scroll;
  assert.ok(start > 0, 'the last tab is active: the list is scrolled to it');
  const box = await page.locator('#tabList .tab.active').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, -120); // up: towards the first tab
  await page.waitForFunction((s) => document.getElementById('tabList').scrollLeft < s, start);
  await page.mouse.wheel(0, 120);
  await page.waitForFunction((s) => document.getElementById('tabList').scrollLeft > s - 120, start);
  assert.equal((await stripView()).plus, true);
});

/** Each tab's name and whether it is cut short. */
const tabNamesCut = () => page.$$eval('#tabList .tab-name', (els) => els.map((e) => [e.textContent, e.scrollWidth > e.clientWidth + 0.5]));

test('short names show whole however many tabs are open; only a long name is cut', async () => {
  await page.setViewportSize({ width: 800, height: 600 });
  await openDocs(page, ...NAMES.map((n) => `/docs/${n}`));
  assert.deepEqual(await tabNamesCut(), NAMES.map((n) => [n, n === LONG_NAME]));
  const widest = await page.$$eval('#tabList .tab', (els) => Math.max(...els.map((e) => e.getBoundingClientRect().width)));
  assert.ok(widest < 260, `the long name's tab stops at ${widest} px`);
});

/** What the strip says about tabs out of view: faded edges and the list button with its count. */
const overflowSigns = () => page.evaluate(() => {
  const list = document.getElementById('tabList');
  const button = document.getElementById('btnTabList');
  const box = list.getBoundingClientRect();
  const out = [...list.children].filter((t) => {
    const r = t.getBoundingClientRect();
    return r.left < box.left - 0.5 || r.right > box.right + 0.5;
  }).length;
  return {
    left: list.classList.contains('hides-left'),
    right: list.classList.contains('hides-right'),
    button: !button.hidden && button.getBoundingClientRect().width > 0,
    count: button.textContent.trim(),
    out: String(out),
  };
});

/** The open list of tabs: [name, folder, marked active] per row, or null when closed. */
const tabListRows = () => page.evaluate(() => {
  const menu = document.getElementById('tabMenu');
  return menu && [...menu.querySelectorAll('.tab-menu-item')].map((e) => [
    e.querySelector('.tm-name').textContent, e.querySelector('.tm-dir').textContent, e.getAttribute('aria-current') === 'true',
  ]);
});

test('tabs out of view: the hiding edge fades, the list of open tabs names them all and switches', async () => {
  await page.setViewportSize({ width: 800, height: 600 });
  await openDocs(page, '/docs/hello.pdf', '/docs/Page5.pdf');
  assert.deepEqual(await overflowSigns(), { left: false, right: false, button: false, count: '', out: '0' }, 'two tabs fit');

  await openDocs(page, ...NAMES.slice(2).map((n) => `/docs/${n}`));
  let signs = await overflowSigns();
  assert.deepEqual([signs.left, signs.right, signs.button, signs.count], [true, false, true, signs.out], 'the last tab active: tabs hide on the left');

  await page.click('#btnTabList');
  const rows = await tabListRows();
  assert.deepEqual(rows, NAMES.map((n) => [n, '/docs', n === 'doc-09.pdf']));
  await page.keyboard.press('Escape');
  assert.equal(await tabListRows(), null, 'Escape closes the list');

  await page.click('#btnTabList');
  await page.click('#tabMenu .tab-menu-item >> nth=1');
  assert.equal(await tabListRows(), null, 'a choice closes the list');
  assert.equal(await activeName(page), 'Page5.pdf');
  assert.equal((await stripView()).active, true, 'the chosen tab is scrolled into view');
  signs = await overflowSigns();
  assert.deepEqual([signs.right, signs.button, signs.count], [true, true, signs.out], 'now tabs hide on the right');

  await page.click('#btnTabList');
  await page.mouse.click(400, 400); // a press outside closes it
  assert.equal(await tabListRows(), null);
});
