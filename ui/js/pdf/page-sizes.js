// Page sizes of an open PDF, learnt lazily: page 1's is read at open and stands in for
// every page not read yet; the others are read in the background in small batches that
// give the page its turn between them. A page's entry in `doc.pages` is updated in place
// when its real size arrives, and the Document's listeners hear of it.
import { listenerSet } from '../engine/listeners.js';
import { nextTask } from '../engine/next-task.js';

/** Millimetres per PDF point. */
export const PT2MM = 25.4 / 72;
// Pages read at once in the background; small, so a page drawn meanwhile waits little.
const BATCH = 8;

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
  return { pages, known, listeners: listenerSet(), waiting: new Map() };
}

/** Records page `index`'s real size from its handle; listeners hear of a first learning. */
export function learnSize(doc, index, proxy) {
  if (doc.known[index]) return;
  Object.assign(doc.pages[index], sizeEntry(proxy));
  doc.known[index] = 1;
  doc.sizeListeners.emit(index);
  const waiter = doc.sizeWaiters.get(index);
  if (waiter) {
    doc.sizeWaiters.delete(index);
    waiter.resolve();
  }
}

/** Resolves once page `index`'s size is known (or could not be read). */
export function whenSizeKnown(doc, index) {
  if (doc.known[index]) return Promise.resolve();
  let waiter = doc.sizeWaiters.get(index);
  if (!waiter) {
    waiter = {};
    waiter.promise = new Promise((resolve) => { waiter.resolve = resolve; });
    doc.sizeWaiters.set(index, waiter);
  }
  return waiter.promise;
}

/**
 * Reads every unknown page size in batches, through `fetchPage(index)` (the cached page
 * handle), until done or the Document is closed. A page that cannot be read keeps its
 * estimate; anyone waiting for it is let go.
 */
export async function readSizesInBackground(doc, fetchPage) {
  const count = doc.pages.length;
  for (let start = 1; start < count && !doc.closed; start += BATCH) {
    const batch = [];
    for (let i = start; i < Math.min(count, start + BATCH); i++) {
      if (!doc.known[i]) batch.push(fetchPage(i).catch(() => giveUp(doc, i)));
    }
    await Promise.all(batch);
    await nextTask();
  }
}

function giveUp(doc, index) {
  const waiter = doc.sizeWaiters.get(index);
  doc.sizeWaiters.delete(index);
  waiter?.resolve();
}
