// The rendering queue of the active viewer: what to draw next, at most two drawings at once.
// Order: the visible pages (top to bottom), then the next page in the scroll direction, then
// the one on the other side; thumbnails only when no page waits, the visible ones first.
// The document's first page is drawn alone, and nothing else starts until a frame has shown
// it: what a person waits for at launch is that page on screen, not the ones around it.
// While a search reads every page's text the queue holds back what is not on screen
// (thumbnails, the neighbours drawn ahead): the worker and the page's time go to the search.

export const CONCURRENT_DRAWINGS = 2;
// Resumes drawing when no frame comes (a window that is not shown draws no frames).
const FRAME_WAIT_LIMIT_MS = 250;

/** Calls `then` once the next frame has been shown, or after a short wait when none comes. */
export function afterNextFrame(then) {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    clearTimeout(limit);
    then();
  };
  const limit = setTimeout(once, FRAME_WAIT_LIMIT_MS);
  // A frame's callbacks run before it is painted; the task after them runs once it has been.
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(once, 0));
}

/** The page views to draw, in order: visible ones, the next in the scroll direction, the other neighbour. */
export function pageOrder(visible, count, scrollingDown) {
  if (!visible) return [];
  const [first, last] = visible;
  const order = [];
  for (let i = first; i <= last; i++) order.push(i);
  const ahead = scrollingDown ? last + 1 : first - 1;
  const behind = scrollingDown ? first - 1 : last + 1;
  for (const i of [ahead, behind]) if (i >= 0 && i < count) order.push(i);
  return order;
}

export class RenderQueue {
  /**
   * @param {{pagesWanted():object[], thumbsWanted():object[], drawn(view, ok):void, onScreen?(view):boolean}} source
   *   `pagesWanted` and `thumbsWanted` list the views in the order they should be drawn;
   *   `onScreen` tells the pages in view (all of them when missing).
   */
  constructor(source) {
    this.source = source;
    this.running = new Map(); // view → the token of its drawing under way
    this.stopped = true;
    this.firstPage = 'waiting'; // 'waiting' → 'drawn' (until a frame shows it) → 'shown'
    this.held = false;
  }

  start() {
    this.stopped = false;
    this.pump();
  }

  /** Stops every drawing under way (their views keep what they had) and starts nothing new. */
  stop() {
    this.stopped = true;
    for (const view of [...this.running.keys()]) view.cancel();
    this.running.clear();
  }

  /** Cancels the drawings under way that `stale(view)` says are no longer wanted. */
  cancelWhere(stale) {
    for (const view of [...this.running.keys()]) {
      if (!stale(view)) continue;
      view.cancel();
      this.running.delete(view);
    }
  }

  /** Whether the view is drawn even while the queue holds back: a page on screen. */
  urgent(view) {
    return view.isPage && (this.source.onScreen?.(view) ?? true);
  }

  /** Holds back what is not on screen (those under way stop, to be drawn again) or lets it go on. */
  holdBackground(held) {
    if (this.held === held) return;
    this.held = held;
    if (held) this.cancelWhere((view) => !this.urgent(view));
    else this.pump();
  }

  next() {
    const pages = this.source.pagesWanted().filter((v) => v.wantsDrawing() && !this.running.has(v) && (!this.held || this.urgent(v)));
    if (pages.length) return pages[0];
    if (this.held || [...this.running.keys()].some((v) => v.isPage)) return null; // thumbnails wait for the pages
    const thumbs = this.source.thumbsWanted().filter((v) => v.wantsDrawing() && !this.running.has(v));
    return thumbs[0] || null;
  }

  /** How many drawings may run now. */
  get room() {
    if (this.firstPage === 'shown') return CONCURRENT_DRAWINGS - this.running.size;
    return this.firstPage === 'waiting' ? 1 - this.running.size : 0;
  }

  pageDrawn() {
    if (this.firstPage !== 'waiting') return;
    this.firstPage = 'drawn';
    afterNextFrame(() => {
      this.firstPage = 'shown';
      this.pump();
    });
  }

  pump() {
    while (!this.stopped && this.room > 0) {
      const view = this.next();
      if (!view) return;
      const token = {};
      this.running.set(view, token);
      // The first page is drawn alone while the screen waits for it.
      view.draw({ waitedFor: this.firstPage === 'waiting' }).then((ok) => {
        if (this.running.get(view) !== token) return; // cancelled meanwhile
        this.running.delete(view);
        if (ok && view.isPage) this.pageDrawn();
        this.source.drawn(view, ok);
        this.pump();
      });
    }
  }

  get idle() {
    return this.running.size === 0;
  }
}
