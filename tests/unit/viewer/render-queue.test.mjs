// The rendering queue with fake views: pages before thumbnails, and what is not on screen
// (thumbnails, pages drawn ahead) held back while a search reads the pages' text; the
// drawings it stops are made afterwards.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { RenderQueue } from '../../../ui/js/app/viewer/render-queue.js';

/** A view whose drawing ends when the test says so. */
function fakeView(name, isPage, onScreen = false) {
  const view = {
    name, isPage, onScreen, state: 'waiting', finish: null,
    wantsDrawing: () => view.state === 'waiting',
    draw() {
      view.state = 'running';
      return new Promise((resolve) => { view.finish = () => { view.state = 'done'; resolve(true); }; });
    },
    cancel() { view.state = 'waiting'; },
  };
  return view;
}

function queueOf(pages, thumbs) {
  const drawn = [];
  const queue = new RenderQueue({
    pagesWanted: () => pages, thumbsWanted: () => thumbs, drawn: (view) => drawn.push(view.name), onScreen: (view) => view.onScreen,
  });
  return { queue, drawn };
}

const running = (views) => views.filter((v) => v.state === 'running').map((v) => v.name);
const settle = () => new Promise((resolve) => setImmediate(resolve));

test('held back: thumbnails and pages off screen stop and wait, pages on screen still draw; let go, all go on', async () => {
  const shown = fakeView('p1', true, true);
  const ahead = fakeView('p2', true, false);
  const thumbs = [fakeView('t1', false), fakeView('t2', false), fakeView('t3', false)];
  const all = [shown, ahead, ...thumbs];
  const pages = [];
  const { queue, drawn } = queueOf(pages, thumbs);
  queue.start();
  assert.deepEqual(running(all), ['t1', 't2']);

  queue.holdBackground(true);
  assert.deepEqual(running(all), [], 'the thumbnails under way stop');
  pages.push(shown, ahead);
  queue.pump();
  assert.deepEqual(running(all), ['p1'], 'the page on screen is drawn, the one ahead waits');
  shown.finish();
  await settle();
  assert.deepEqual(drawn, ['p1']);
  assert.deepEqual(running(all), [], 'nothing else starts while held');

  queue.holdBackground(false);
  assert.deepEqual(running(all), ['p2'], 'the page ahead goes first');
  ahead.finish();
  await settle();
  assert.deepEqual(running(all), ['t1', 't2'], 'then the stopped thumbnails');
  thumbs[0].finish();
  await settle();
  assert.deepEqual(running(all), ['t2', 't3']);

  queue.holdBackground(true);
  assert.deepEqual(running(all), [], 'holding again stops them again');
});
