// The rendering queue of the active viewer: what to draw next, at most two drawings at once.
// Order: the visible pages (top to bottom), then the next page in the scroll direction, then
// the one on the other side; thumbnails only when no page waits, the visible ones first,
// and none while they are held (a search reading every page's text wants the worker).

export const CONCURRENT_DRAWINGS = 2;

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
   * @param {{pagesWanted():object[], thumbsWanted():object[], drawn(view, ok):void}} source
   *   `pagesWanted` and `thumbsWanted` list the views in the order they should be drawn.
   */
  constructor(source) {
    this.source = source;
    this.running = new Map(); // view → the token of its drawing under way
    this.stopped = true;
    this.thumbnailsHeld = false;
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

  /** Holds the thumbnails back (those under way stop, to be drawn again) or lets them go on. */
  holdThumbnails(held) {
    if (this.thumbnailsHeld === held) return;
    this.thumbnailsHeld = held;
    if (held) this.cancelWhere((view) => !view.isPage);
    else this.pump();
  }

  next() {
    const pages = this.source.pagesWanted().filter((v) => v.wantsDrawing() && !this.running.has(v));
    if (pages.length) return pages[0];
    if (this.thumbnailsHeld || [...this.running.keys()].some((v) => v.isPage)) return null; // thumbnails wait for the pages
    const thumbs = this.source.thumbsWanted().filter((v) => v.wantsDrawing() && !this.running.has(v));
    return thumbs[0] || null;
  }

  pump() {
    while (!this.stopped && this.running.size < CONCURRENT_DRAWINGS) {
      const view = this.next();
      if (!view) return;
      const token = {};
      this.running.set(view, token);
      view.draw().then((ok) => {
        if (this.running.get(view) !== token) return; // cancelled meanwhile
        this.running.delete(view);
        this.source.drawn(view, ok);
        this.pump();
      });
    }
  }

  get idle() {
    return this.running.size === 0;
  }
}
