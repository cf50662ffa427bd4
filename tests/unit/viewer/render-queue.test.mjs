// The rendering queue at a document's start: its first page is drawn alone (and told so, so
// the engine may draw it in long turns), and nothing else
// (the next page, a thumbnail) starts before a frame has shown that page; after it, two
// drawings at once again. Frames are the test's own, so it says when one comes. And what is
// not on screen (thumbnails, pages drawn ahead) held back while a search reads the pages'
// text; the drawings it stops are made afterwards.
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
  view.draw = ({ waitedFor } = {}) => {
    view.started = true;
    view.waitedFor = waitedFor;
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
  assert.deepEqual(pages.map((p) => p.waitedFor), [true, false, false], 'only the first page is drawn as waited for');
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

/** A view whose drawing ends when the test says so, and that a cancel sends back to waiting. */
function resettableView(name, isPage, onScreen = false) {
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

const runningOf = (views) => views.filter((v) => v.state === 'running').map((v) => v.name);
const nextTurn = () => new Promise((resolve) => setImmediate(resolve));

test('held back: thumbnails and pages off screen stop and wait, pages on screen still draw; let go, all go on', async () => {
  const shown = resettableView('p1', true, true);
  const ahead = resettableView('p2', true, false);
  const thumbs = [resettableView('t1', false), resettableView('t2', false), resettableView('t3', false)];
  const all = [shown, ahead, ...thumbs];
  const pages = [];
  const drawn = [];
  const queue = new RenderQueue({
    pagesWanted: () => pages, thumbsWanted: () => thumbs, drawn: (view) => drawn.push(view.name), onScreen: (view) => view.onScreen,
  });
  queue.firstPage = 'shown'; // past the document's first page: two drawings at once
  queue.start();
  assert.deepEqual(runningOf(all), ['t1', 't2']);

  queue.holdBackground(true);
  assert.deepEqual(runningOf(all), [], 'the thumbnails under way stop');
  pages.push(shown, ahead);
  queue.pump();
  assert.deepEqual(runningOf(all), ['p1'], 'the page on screen is drawn, the one ahead waits');
  shown.finish();
  await nextTurn();
  assert.deepEqual(drawn, ['p1']);
  assert.deepEqual(runningOf(all), [], 'nothing else starts while held');

  queue.holdBackground(false);
  assert.deepEqual(runningOf(all), ['p2'], 'the page ahead goes first');
  ahead.finish();
  await nextTurn();
  assert.deepEqual(runningOf(all), ['t1', 't2'], 'then the stopped thumbnails');
  thumbs[0].finish();
  await nextTurn();
  assert.deepEqual(runningOf(all), ['t2', 't3']);

  queue.holdBackground(true);
  assert.deepEqual(runningOf(all), [], 'holding again stops them again');
});
