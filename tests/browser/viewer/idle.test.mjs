// An idle viewer keeps nothing running: no endless animation on the start card or with a
// document open (an endless one repaints the window for as long as it lives), while the
// busy pill's spinner does turn as long as the pill is shown.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePdf } from '../pdf-fixtures.mjs';
import { OFD_TYPE, PDF_TYPE, ofdOfPages, openViewer, viewerSession, waitDocument } from './viewer-fixtures.mjs';

const session = viewerSession({
  '/docs/idle.ofd': { body: ofdOfPages(3), type: OFD_TYPE },
  '/docs/idle.pdf': { body: makePdf({ pages: [{ w: 595, h: 842, text: 'Idle' }] }), type: PDF_TYPE },
});

// Endless animations still running, as "selector: name" texts.
const endless = (page) => page.evaluate(() => document.getAnimations()
  .filter((a) => a.playState === 'running' && a.effect?.getComputedTiming().iterations === Infinity)
  .map((a) => `${a.effect.target?.className || a.effect.target?.id}: ${a.animationName ?? ''}`));

test('nothing animates endlessly while the viewer is idle', async (t) => {
  await t.test('start card', async () => {
    await openViewer(session.page, session.url);
    await session.page.waitForFunction(() => !document.getElementById('busy').classList.contains('on'));
    assert.deepEqual(await endless(session.page), []);
  });
  for (const path of ['/docs/idle.ofd', '/docs/idle.pdf']) {
    await t.test(path, async () => {
      await session.show(path);
      assert.deepEqual(await endless(session.page), []);
    });
  }
});

test('the spinner turns while the busy pill is shown, and stops when it hides', async () => {
  await openViewer(session.page, session.url);
  const spinning = await session.page.evaluate(async () => {
    const { setBusy } = await import('/ui/js/app/feedback.js');
    const running = () => document.querySelector('#busy .spinner').getAnimations().filter((a) => a.playState === 'running').length;
    setBusy(true, '正在处理…');
    const shown = running();
    setBusy(false);
    return [shown, running()];
  });
  assert.deepEqual(spinning, [1, 0]);
});
