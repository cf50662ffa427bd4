// The rendering queue with fake views: pages before thumbnails, and thumbnails held back
// while a search reads the pages' text (the ones under way stop and are drawn afterwards).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { RenderQueue } from '../../../ui/js/app/viewer/render-queue.js';

/** A view whose drawing ends when the test says so. */
function fakeView(name, isPage) {
  const view = {
    name, isPage, state: 'waiting', finish: null,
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
  const queue = new RenderQueue({ pagesWanted: () => pages, thumbsWanted: () => thumbs, drawn: (view) => drawn.push(view.name) });
  return { queue, drawn };
}

const running = (views) => views.filter((v) => v.state === 'running').map((v) => v.name);
const settle = () => new Promise((resolve) => setImmediate(resolve));

test('held thumbnails stop, wait while pages still draw, and go on when let go', async () => {
  const page = fakeView('p1', true);
  const thumbs = [fakeView('t1', false), fakeView('t2', false), fakeView('t3', false)];
  const all = [page, ...thumbs];
  const { queue, drawn } = queueOf([], thumbs);
  queue.start();
  assert.deepEqual(running(all), ['t1', 't2']);

  queue.holdThumbnails(true);
  assert.deepEqual(running(all), [], 'the thumbnails under way stop');
  queue.source.pagesWanted = () => [page];
  queue.pump();
  assert.deepEqual(running(all), ['p1'], 'a page is still drawn while thumbnails are held');
  page.finish();
  await settle();
  assert.deepEqual(drawn, ['p1']);
  assert.deepEqual(running(all), [], 'no thumbnail starts after the page while held');

  queue.holdThumbnails(false);
  assert.deepEqual(running(all), ['t1', 't2'], 'the stopped thumbnails are drawn again');
  thumbs[0].finish();
  await settle();
  assert.deepEqual(running(all), ['t2', 't3']);
});
