// A viewer's thumbnail rail: a virtual list of thumbnail views inside the shared `rail`
// panel. Sheets are as wide as the rail's content and as tall as the page's proportions
// make them; only thumbnails near the rail's visible part are in the document.
import { $, el } from '../dom.js';
import { VirtualList } from './virtual-list.js';
import { ThumbView } from './thumb-view.js';
import { RenderingStates } from './rendering-states.js';

const GAP = 10;
const RAIL_TOP_PADDING = 12;
const DEFAULT_SHEET_WIDTH = 136;
/** Thumbnails beyond each end of the visible part that are drawn too. */
const SLOTS_BEYOND = 2;

/** Tops and heights (px) of sheets `width` px wide for page sizes in columns, and the list's height. */
export function sheetLayout(sizes, width) {
  const n = sizes.w.length;
  const tops = new Float64Array(n);
  const heights = new Float64Array(n);
  let top = 0;
  for (let i = 0; i < n; i++) {
    heights[i] = (width * (sizes.h[i] || 297)) / (sizes.w[i] || 210);
    tops[i] = top;
    top += heights[i] + GAP;
  }
  return { tops, heights, height: Math.max(0, top - GAP) };
}

export class RailView {
  constructor(viewer) {
    this.viewer = viewer;
    this.listEl = el('div', { class: 'rail-list' });
    this.slot = el('div', { class: 'viewer-slot aside' }, [this.listEl]);
    this.views = new Map();
    this.visible = null;
    this.sheetWidth = 0;
    this.list = new VirtualList(this.listEl, {
      element: (i) => this.view(i).element,
      unmounted: (i) => this.dropUndrawn(i),
      overscan: 6,
    });
    this.tops = [];
    this.heights = [];
  }

  /** Thumbnails that are not drawn go with their element; drawn ones stay drawn. */
  dropUndrawn(i) {
    const view = this.views.get(i);
    if (!view || view.renderingState === RenderingStates.FINISHED) return;
    view.cancel();
    this.views.delete(i);
  }

  view(i) {
    let view = this.views.get(i);
    if (!view) {
      view = new ThumbView(this.viewer, i);
      this.views.set(i, view);
      this.place(view);
      view.element.classList.toggle('cur', i === this.viewer.current);
    }
    return view;
  }

  place(view) {
    const i = view.index;
    const { w, h } = this.viewer.effectiveSize(i);
    view.update({ top: this.tops[i] ?? 0, width: this.sheetWidth, height: this.heights[i] ?? 0, aspect: `${w || 210} / ${h || 297}` });
  }

  measure() {
    return this.listEl.clientWidth || this.sheetWidth || DEFAULT_SHEET_WIDTH;
  }

  layout() {
    const sizes = this.viewer.effectiveSizes();
    for (let pass = 0; pass < 2; pass++) {
      const width = this.measure();
      if (pass && width === this.sheetWidth) break;
      this.sheetWidth = width;
      const { tops, heights, height } = sheetLayout(sizes, width);
      this.tops = tops;
      this.heights = heights;
      this.list.setLayout(tops, heights, height);
    }
    for (const view of this.views.values()) this.place(view);
  }

  /** The rail's scroll offset and height ({ scrollTop, height }; height 0 while it is hidden). */
  readView() {
    const rail = $('rail');
    if (!rail || !rail.clientHeight || !this.viewer.active) return { scrollTop: 0, height: 0 };
    return { scrollTop: rail.scrollTop, height: rail.clientHeight };
  }

  /** Mounts the thumbnails around the rail's visible part (`view` as `readView` gives it); nothing while the rail is hidden. */
  refresh(view = this.readView()) {
    if (!view.height) {
      this.visible = null;
      return;
    }
    this.visible = this.list.update(view.scrollTop - RAIL_TOP_PADDING, view.height);
  }

  /** The thumbnails to draw, in order: the visible ones, then two beyond each end. */
  wanted() {
    if (!this.visible) return [];
    const n = this.viewer.pageCount;
    const first = Math.max(0, this.visible[0] - SLOTS_BEYOND);
    const last = Math.min(n - 1, this.visible[1] + SLOTS_BEYOND);
    const order = [];
    for (let i = this.visible[0]; i <= this.visible[1]; i++) order.push(i);
    for (let i = first; i < this.visible[0]; i++) order.push(i);
    for (let i = this.visible[1] + 1; i <= last; i++) order.push(i);
    return order.filter((i) => this.list.mounted.has(i)).map((i) => this.view(i));
  }

  /**
   * Marks the current page's thumbnail and scrolls the rail just enough to show it. `view`
   * (from `readView`, read before this frame's changes) gets the new offset.
   */
  markCurrent(index, previous, view = this.readView()) {
    const { height } = view;
    if (height && this.tops[index] != null) {
      const top = RAIL_TOP_PADDING + this.tops[index];
      const bottom = top + this.heights[index];
      let scrollTop = view.scrollTop;
      if (top < scrollTop) scrollTop = top - RAIL_TOP_PADDING;
      else if (bottom > scrollTop + height) scrollTop = bottom - height + GAP;
      if (scrollTop !== view.scrollTop) $('rail').scrollTop = view.scrollTop = Math.max(0, scrollTop);
    }
    this.views.get(previous)?.element.classList.remove('cur');
    this.views.get(index)?.element.classList.add('cur');
  }

  /** After a turn of the page: new proportions, drawn again. */
  resetThumb(i) {
    const view = this.views.get(i);
    if (!view) return;
    view.reset();
  }

  destroy() {
    for (const view of this.views.values()) view.destroy();
    this.views.clear();
    this.slot.remove();
  }
}
