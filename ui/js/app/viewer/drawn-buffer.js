// The bounded buffer of drawn page views: the least recently drawn or shown beyond the
// limit is reset (its drawing let go), unless it is on screen now.

export const DRAWN_PAGES_KEPT = 16;

export class DrawnBuffer {
  constructor(limit = DRAWN_PAGES_KEPT) {
    this.limit = limit;
    this.views = new Set();
  }

  /** Notes a view as the most recently used one; resets the oldest beyond the limit. */
  touch(view, { limit = this.limit, onScreen = () => false } = {}) {
    this.views.delete(view);
    this.views.add(view);
    for (const old of this.views) {
      if (this.views.size <= limit) break;
      if (old === view || onScreen(old)) continue;
      this.views.delete(old);
      old.reset();
    }
  }

  forget(view) {
    this.views.delete(view);
  }

  has(view) {
    return this.views.has(view);
  }

  get size() {
    return this.views.size;
  }
}
