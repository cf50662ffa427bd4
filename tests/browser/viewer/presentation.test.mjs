// Presenting (F5, F11): the page alone on black and fitted to the screen, keys and clicks
// turning pages, Esc leaving with the viewer at the page last shown.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePdf } from '../pdf-fixtures.mjs';
import { OFD_TYPE, PDF_TYPE, ofdOfPages, viewerSession, scrollSettled } from './viewer-fixtures.mjs';

const ctx = viewerSession({
  '/docs/five.ofd': { body: ofdOfPages(5), type: OFD_TYPE },
  '/docs/wide.pdf': { body: makePdf({ pages: [{ w: 842, h: 595, text: 'Wide' }, { w: 595, h: 842, text: 'Tall' }] }), type: PDF_TYPE },
});

/** Waits until page i (0-based) is shown drawn; yields the slide's box and the window's size. */
async function shown(i) {
  await ctx.page.waitForFunction((index) => {
    const slide = document.querySelector('#present .present-page');
    return slide?.dataset.index === String(index) && slide.firstElementChild;
  }, i);
  return ctx.page.evaluate(() => {
    const r = document.querySelector('#present .present-page').getBoundingClientRect();
    const cover = getComputedStyle(document.getElementById('present'));
    return { w: r.width, h: r.height, left: r.left, top: r.top, vw: innerWidth, vh: innerHeight, background: cover.backgroundColor };
  });
}

const pageNo = () => ctx.page.$eval('#pageInput', (e) => e.value);

test('F5 presents from the current page: keys and clicks turn, Esc leaves at the page last shown', async () => {
  await ctx.show('/docs/five.ofd');
  await ctx.page.keyboard.press('PageDown');
  await scrollSettled(ctx.page); // the page read is the one under the view once the scroll is over
  assert.equal(await pageNo(), '2');
  await ctx.page.keyboard.press('F5');
  const first = await shown(1);
  assert.equal(first.background, 'rgb(0, 0, 0)');
  assert.ok(Math.abs(first.h - first.vh) < 1, 'a tall page fills the height');
  assert.ok(Math.abs(first.left * 2 + first.w - first.vw) < 1, 'and stands in the middle');
  const steps = [
    // [act, page index shown after]
    [() => ctx.page.keyboard.press('ArrowRight'), 2],
    [() => ctx.page.keyboard.press('Space'), 3],
    [() => ctx.page.keyboard.press('PageDown'), 4],
    [() => ctx.page.keyboard.press('PageDown'), 4],
    [() => ctx.page.keyboard.press('PageUp'), 3],
    [() => ctx.page.keyboard.press('ArrowLeft'), 2],
    [() => ctx.page.mouse.click(20, 20), 3],
    [() => ctx.page.mouse.click(20, 20, { button: 'right' }), 2],
    [() => ctx.page.keyboard.press('End'), 4],
    [() => ctx.page.keyboard.press('Home'), 0],
    [() => ctx.page.keyboard.press('ArrowRight'), 1],
  ];
  for (const [act, index] of steps) {
    await act();
    await shown(index);
  }
  assert.equal(await pageNo(), '2', 'the viewer behind stays where it was');
  await ctx.page.keyboard.press('Escape');
  await ctx.page.waitForFunction(() => !document.getElementById('present'));
  await ctx.page.waitForFunction(() => document.getElementById('pageInput').value === '2');
  await ctx.page.keyboard.press('F5');
  await shown(1);
  await ctx.page.keyboard.press('End');
  await shown(4);
  await ctx.page.keyboard.press('Escape');
  await ctx.page.waitForFunction(() => !document.getElementById('present') && document.getElementById('pageInput').value === '5');
});

test('F11 presents too and leaves again; a wide page fills the width', async () => {
  await ctx.show('/docs/wide.pdf');
  await ctx.page.keyboard.press('F11');
  const wide = await shown(0);
  assert.ok(Math.abs(wide.w - wide.vw) < 1 || Math.abs(wide.h - wide.vh) < 1, JSON.stringify(wide));
  assert.ok(wide.w > wide.h);
  await ctx.page.keyboard.press('ArrowRight');
  const tall = await shown(1);
  assert.ok(Math.abs(tall.h - tall.vh) < 1 && tall.h > tall.w, JSON.stringify(tall));
  await ctx.page.keyboard.press('F11');
  await ctx.page.waitForFunction(() => !document.getElementById('present') && document.getElementById('pageInput').value === '2');
  await ctx.page.waitForFunction(() => document.fullscreenElement === null, null, { polling: 100 });
});

test('full screen left from outside (the browser\'s own Esc) ends the presentation', async () => {
  await ctx.show('/docs/five.ofd');
  await ctx.page.keyboard.press('F5');
  await shown(0);
  await ctx.page.waitForFunction(() => document.fullscreenElement?.id === 'present');
  await ctx.page.evaluate(() => document.exitFullscreen());
  await ctx.page.waitForFunction(() => !document.getElementById('present'));
});
