// Page sizes of an open PDF, learnt lazily: page 1's is read at open and stands in for
// every page not read yet; the others are read in the background in small batches that
// give the page its turn between them and wait while a page is being drawn. A page's
// entry in `doc.pages` is updated in place when its real size arrives, and the
// Document's listeners hear of it.
import { listenerSet } from '../engine/listeners.js';
import { nextTask } from '../engine/next-task.js';

/** Millimetres per PDF point. */
export const PT2MM = 25.4 / 72;
// Pages read at once in the background; small, so a page drawn meanwhile waits little.
const BATCH = 8;
// The background reading starts this long after opening, unless a drawing holds it back:
// page 1 is usually asked for at once and goes first.
const START_DELAY_MS = 50;

const round2 = (x) => Math.round(x * 100) / 100;

/** The page's own rotation (its /Rotate), as the library reports it. */
export function ownRotation(proxy) {
  return proxy.rotate || 0;
}

/** The page entry {w, h, ptW, ptH} of a page handle, its own rotation applied. */
export function sizeEntry(proxy) {
  const vp = proxy.getViewport({ scale: 1, rotation: ownRotation(proxy) });
  return { w: round2(vp.width * PT2MM), h: round2(vp.height * PT2MM), ptW: vp.width, ptH: vp.height };
}

/**
 * The size state of a Document of `count` pages whose first page handle is `first`:
 * `pages` (entries, estimates until known), `known` (a flag per page), and `listeners`.
 */
export function pageSizeState(count, first) {
  const estimate = first ? sizeEntry(first) : null;
  const pages = Array.from({ length: count }, () => ({ ...estimate }));
  const known = new Uint8Array(count);
  if (count) known[0] = 1;
  return { pages, known, listeners: listenerSet() };
}

/** Records page `index`'s real size from its handle; listeners hear of a first learning. */
export function learnSize(doc, index, proxy) {
  if (doc.known[index]) return;
  Object.assign(doc.pages[index], sizeEntry(proxy));
  doc.known[index] = 1;
  doc.sizeListeners.emit(index);
}

/** Notes a drawing in progress: the background reading waits while any is. */
export function drawingStarted(doc) {
  doc.drawing = (doc.drawing || 0) + 1;
}

/** Notes a drawing finished (or failed); the last one lets the background reading go on. */
export function drawingEnded(doc) {
  doc.drawing -= 1;
  if (doc.drawing === 0) for (const resume of (doc.idleWaiters ||= []).splice(0)) resume();
}

function noDrawing(doc) {
  if (!doc.drawing) return Promise.resolve();
  return new Promise((resolve) => (doc.idleWaiters ||= []).push(resolve));
}

/**
 * Reads every unknown page size in batches, through `fetchPage(index)` (the cached page
 * handle), between drawings, until done or the Document is closed.
 */
export async function readSizesInBackground(doc, fetchPage) {
  const count = doc.pages.length;
  if (count > 1) await new Promise((resolve) => setTimeout(resolve, START_DELAY_MS));
  for (let start = 1; start < count && !doc.closed; start += BATCH) {
    await noDrawing(doc);
    const batch = [];
    for (let i = start; i < Math.min(count, start + BATCH); i++) {
      if (!doc.known[i]) batch.push(fetchPage(i).catch(() => {})); // a page that cannot be read keeps its estimate
    }
    await Promise.all(batch);
    await nextTask();
  }
}
