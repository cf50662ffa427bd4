// The rendering queue at a document's start: its first page is drawn alone, and nothing else
// (the next page, a thumbnail) starts before a frame has shown that page; after it, two
// drawings at once again. Frames are the test's own, so it says when one comes.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { RenderQueue } from '../../../ui/js/app/viewer/render-queue.js';

let frames;
beforeEach(() => {
  frames = [];
  globalThis.requestAnimationFrame = (callback) => frames.push(callback);
});
afterEach(() => {
  delete globalThis.requestAnimationFrame;
});

/** A view whose drawing ends when the test says (`finish(ok)`). */
function fakeView(name, isPage) {
  const view = { name, isPage, done: false, started: false };
  view.wantsDrawing = () => !view.done && !view.started;
  view.draw = () => {
    view.started = true;
    return new Promise((resolve) => {
      view.finish = (ok = true) => {
        view.done = true;
        resolve(ok);
      };
    });
  };
  view.cancel = () => {};
  return view;
}

function queueOf(pages, thumbs) {
  const drawn = [];
  const queue = new RenderQueue({ pagesWanted: () => pages, thumbsWanted: () => thumbs, drawn: (v, ok) => drawn.push([v.name, ok]) });
  return { queue, drawn, running: () => [...queue.running.keys()].map((v) => v.name) };
}

const settle = () => new Promise((r) => setTimeout(r, 0));
/** Shows a frame: its callbacks run, then the task after it. */
async function showFrame() {
  for (const callback of frames.splice(0)) callback();
  await settle();
}

test('the first page is drawn alone; the rest waits for a frame that shows it', async () => {
  const pages = ['p1', 'p2', 'p3'].map((n) => fakeView(n, true));
  const thumbs = ['t1', 't2'].map((n) => fakeView(n, false));
  const { queue, drawn, running } = queueOf(pages, thumbs);
  queue.start();
  assert.deepEqual(running(), ['p1']);
  pages[0].finish();
  await settle();
  assert.deepEqual(drawn, [['p1', true]]);
  assert.deepEqual(running(), [], 'nothing starts before page 1 has reached the screen');
  await showFrame();
  assert.deepEqual(running(), ['p2', 'p3'], 'then two at a time, pages before thumbnails');
  pages[1].finish();
  pages[2].finish();
  await settle();
  assert.deepEqual(running(), ['t1', 't2']);
});

test('a first page that fails to draw does not hold the others back', async () => {
  const pages = ['p1', 'p2', 'p3'].map((n) => fakeView(n, true));
  const { queue, running } = queueOf(pages, []);
  queue.start();
  pages[0].finish(false);
  await settle();
  assert.deepEqual(running(), ['p2'], 'still one at a time until a page is drawn');
  pages[1].finish();
  await settle();
  await showFrame();
  assert.deepEqual(running(), ['p3']);
});

test('without frames (a window not shown) drawing goes on after a short wait', async () => {
  delete globalThis.requestAnimationFrame;
  const pages = ['p1', 'p2'].map((n) => fakeView(n, true));
  const { queue, running } = queueOf(pages, []);
  queue.start();
  pages[0].finish();
  await settle();
  assert.deepEqual(running(), []);
  await new Promise((resolve) => {
    const poll = () => (running().length ? resolve() : setTimeout(poll, 10));
    poll();
  });
  assert.deepEqual(running(), ['p2']);
});
