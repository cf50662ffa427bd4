// The tabs strip with more tabs than fit: the active tab stays in view, the wheel scrolls the
// list, and "+" is never pushed out of the window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { viewerSuite, openDocs, activeName } from './viewer-page.mjs';

const NAMES = Array.from({ length: 12 }, (_, k) => `doc-${String(k + 1).padStart(2, '0')}.pdf`);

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

test('with twelve tabs the active tab and "+" stay in view, through opening and cycling', async () => {
  await page.setViewportSize({ width: 800, height: 600 });
  await openDocs(page, ...NAMES.map((n) => `/docs/${n}`));
  let view = await stripView();
  assert.equal(view.overflows, true, 'twelve tabs do not fit 800 px');
  assert.deepEqual([view.active, view.plus], [true, true], 'after opening the twelfth');

  const steps = [
    // [keys, active tab after]
    ['Control+Tab', 'doc-01.pdf'], // wraps to the first: the list scrolls back
    ['Control+Shift+Tab', 'doc-12.pdf'],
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
  const box = await page.locator('#tabList .tab').nth(5).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, -120); // up: towards the first tab
  await page.waitForFunction((s) => document.getElementById('tabList').scrollLeft < s, start);
  await page.mouse.wheel(0, 120);
  await page.waitForFunction((s) => document.getElementById('tabList').scrollLeft > s - 120, start);
  assert.equal((await stripView()).plus, true);
});
