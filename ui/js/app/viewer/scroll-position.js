// A viewer's scroll position in document coordinates. Normally the page box is as tall as the
// laid-out document; a document taller than the web engine can lay out (100,000 pages at the
// window's width) scrolls a box of MAX_BOX_HEIGHT whose offset maps linearly onto it, and the
// pages near the view are placed where the mapping puts them. Mixed into Viewer.

/** The tallest page box the web engines lay out (their layout unit ends near 33.5 million px). */
export const MAX_BOX_HEIGHT = 30_000_000;

/** How far the document moves per pixel of the box, for a document `height` px tall in a view `view` px tall. */
export function scrollRatioFor(height, view) {
  return height > MAX_BOX_HEIGHT ? (height - view) / (MAX_BOX_HEIGHT - view) : 1;
}

export const scrollPosition = {
  /** The document offset (px) at the top of the stage. */
  docOffset() {
    return this.stage.scrollTop * this.scrollRatio;
  },

  /** Scrolls the stage so that the document offset `d` is at its top. */
  setDocOffset(d, behavior = 'auto') {
    this.stage.scrollTo({ top: Math.max(0, d) / this.scrollRatio, behavior });
  },

  /** The stage's scroll offset when placing pages needs it (a scaled box shown), else 0. */
  placingScrollTop() {
    return this.scrollRatio === 1 || !this.active ? 0 : this.stage.scrollTop;
  },

  /** Where a document offset is in the page box now (the same unless the box is scaled); `s` is the stage's scroll offset. */
  screenTop(docTop, s = this.placingScrollTop()) {
    if (this.scrollRatio === 1 || !this.active) return docTop;
    return s + (docTop - s * this.scrollRatio);
  },

  /** A wheel turn over a scaled box scrolls the document by its own distance, not the box's. */
  wheelScroll(e) {
    if (this.scrollRatio === 1 || e.ctrlKey || e.metaKey) return false;
    const lines = e.deltaMode === 1 ? 40 : e.deltaMode === 2 ? this.stage.clientHeight : 1;
    this.setDocOffset(this.docOffset() + e.deltaY * lines);
    return true;
  },

  /** Scrolls so that a rectangle of page `index` ({x, y, w, h} in mm, page frame, before turns) is in view. */
  scrollToRect(index, rect) {
    if (!this.engine || index < 0 || index >= this.pageCount) return;
    const size = this.pageSize(index);
    const r = this.pageRotation(index);
    const corners = [[rect.x, rect.y], [rect.x + rect.w, rect.y + rect.h]].map(([x, y]) => {
      if (r === 90) return [size.h - y, x];
      if (r === 180) return [size.w - x, size.h - y];
      if (r === 270) return [y, size.w - x];
      return [x, y];
    });
    const top = Math.min(corners[0][1], corners[1][1]) * this.scale;
    const bottom = Math.max(corners[0][1], corners[1][1]) * this.scale;
    const view = this.pageView(index);
    const pageTop = this.geo.tops[index] + (this.geo.rowHeights[index] - this.geo.heights[index]) / 2;
    const stage = this.stage;
    const at = this.docOffset();
    if (pageTop + top < at || pageTop + bottom > at + stage.clientHeight) this.setDocOffset(pageTop + top - stage.clientHeight / 3);
    const left = Math.min(corners[0][0], corners[1][0]) * this.scale + view.element.offsetLeft;
    if (left < stage.scrollLeft || left > stage.scrollLeft + stage.clientWidth - 40) stage.scrollLeft = Math.max(0, left - 40);
    this.setCurrent(index);
  },

  /** Runs `change`, then scrolls back to the page being read and the share of it that was at the top. */
  keepPageInPlace(change) {
    const index = this.current;
    const height = () => this.geo.heights[index] || 1;
    const top = this.geo.tops[index];
    const offset = top === undefined ? 0 : this.docOffset() - top;
    const share = offset / height();
    change();
    const newTop = this.geo.tops[index];
    if (newTop === undefined) return;
    this.setDocOffset(newTop + (offset < 0 ? offset : share * height()));
  },
};
