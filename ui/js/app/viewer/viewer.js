// A viewer: one open document in one tab. It owns its engine (DocumentEngine), its DOM (the
// page box, the thumbnail list, the outline tree), its zoom, fit mode, spread, view rotation
// and current page, its page and thumbnail views, its rendering queue and its drawn buffer.
// Hidden viewers keep everything and draw nothing; showing one takes no copying.
//
// Hooks for other parts of the page (see event-bus.js for the events it dispatches):
// - `scrollToRect(index, rectMM)`: brings a rectangle of a page (mm, page frame) into view;
// - `pageView(index).element`: the page's box, for layers drawn over the page;
// - after a page is drawn the bus carries 'pagerendered' {viewer, index, element, scale, rotation}.
import { $, el } from '../dom.js';
import { bus } from '../event-bus.js';
import { mark } from '../../trace.js';
import { MM2PX, computeLayout, findPageAt, normalRotation, sizeColumns, turned, turnedColumns, SPREAD_GAP } from './geometry.js';
import { VirtualList } from './virtual-list.js';
import { PageView } from './page-view.js';
import { RailView } from './rail-view.js';
import { RenderQueue, pageOrder } from './render-queue.js';
import { DrawnBuffer, DRAWN_PAGES_KEPT } from './drawn-buffer.js';
import { RenderingStates } from './rendering-states.js';
import { thumbnailsHeld } from '../viewers.js';
import { MAX_BOX_HEIGHT, scrollPosition, scrollRatioFor } from './scroll-position.js';
import { rotation } from './rotation.js';
import { fitting } from './fitting.js';

export { MM2PX };
export const ZOOM_MIN = 0.1;
export const ZOOM_MAX = 6;
export const PROBE_LINE = 0.32;
const RENDER_DELAY_MS = 70;
/**
 * Text layers (hundreds of boxes a page) are added this long after the last scroll: pages
 * passed by on the way are drawn but not given one, which would double their layout.
 */
const TEXT_LAYER_REST_MS = 150;
const TOP_MARGIN = 16;
/** Jumps over more pages than this land at once; shorter ones scroll smoothly. */
export const SMOOTH_JUMP_PAGES = 3;
/** Empty placeholders kept in the document beyond each end of the visible pages. */
const PAGE_OVERSCAN = 30;
export { MAX_BOX_HEIGHT };

export function clampZoom(z) {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, Number(z) || 1));
}

export class Viewer {
  constructor({ spread = false } = {}) {
    this.engine = null;
    this.name = '';
    this.path = '';
    this.statusHtml = '';
    this.zoom = 1;
    this.mode = 'fitWidth';
    this.spread = !!spread;
    this.current = 0;
    this.rotation = [];
    this.active = false;
    this.scrollTop = 0;
    this.railScroll = 0;
    this.scrollingDown = true;
    this.lastScrollTop = 0;
    this.zoomTimer = null;
    this.frame = 0;
    this.geo = { widths: [], heights: [], tops: [], rowHeights: [] };
    this.sizes = sizeColumns(0);
    this.scrollRatio = 1;
    this.visiblePages = null;
    this.pagesBox = el('div', { class: 'pages-box' });
    this.pagesSlot = el('div', { class: 'viewer-slot aside' }, [this.pagesBox]);
    this.outlineEl = el('div', { class: 'outline-tree', hidden: '' });
    this.outlineTree = null;
    this.pageGrid = null;
    this.pageViews = new Map();
    this.pageList = new VirtualList(this.pagesBox, {
      element: (i) => this.pageView(i).element,
      unmounted: (i) => this.dropUndrawn(i),
      overscan: PAGE_OVERSCAN,
    });
    this.rail = new RailView(this);
    this.buffer = new DrawnBuffer();
    this.queue = new RenderQueue({
      pagesWanted: () => (this.zoomTimer ? [] : pageOrder(this.visiblePages, this.pageCount, this.scrollingDown).map((i) => this.pageView(i))),
      thumbsWanted: () => (this.zoomTimer || thumbnailsHeld() ? [] : this.rail.wanted()),
      drawn: (view, ok) => this.drawn(view, ok),
      onScreen: (view) => this.isVisible(view.index),
    });
  }

  get pageCount() {
    return this.engine?.pageCount ?? 0;
  }

  /** CSS pixels per millimetre at the present zoom. */
  get scale() {
    return MM2PX * this.zoom;
  }

  get stage() {
    return $('stage');
  }

  /** Takes the opened document; the viewer lays it out when it is shown. */
  load(engine, { name = '', path = '' } = {}) {
    this.engine = engine;
    this.name = name;
    this.path = path;
    this.current = 0;
    this.sizes = sizeColumns(engine.pageCount, (i) => engine.pageSize(i));
    this.sizeOff = engine.onPageSize?.((i) => this.pageSizeLearnt(i));
  }

  /** Page i's size in mm before turns; asked of the engine once, again only after it tells of a change. */
  pageSize(i) {
    if (!(i >= 0 && i < this.sizes.w.length)) return { w: 210, h: 297 };
    return { w: this.sizes.w[i], h: this.sizes.h[i] };
  }

  pageRotation(i) {
    return normalRotation(this.rotation[i]);
  }

  effectiveSize(i) {
    return turned(this.pageSize(i), this.pageRotation(i));
  }

  /** Every page's size after its turn, as columns (see geometry.js). */
  effectiveSizes() {
    const onSide = [];
    this.rotation.forEach((deg, i) => { if (normalRotation(deg) % 180) onSide.push(i); });
    return turnedColumns(this.sizes, onSide);
  }

  pageStep() {
    return this.spread ? 2 : 1;
  }

  pageView(i) {
    let view = this.pageViews.get(i);
    if (!view) {
      view = new PageView(this, i);
      this.pageViews.set(i, view);
      this.placePage(view, this.placingTop);
    }
    return view;
  }

  /** Pages that are neither drawn nor kept go with their element when they leave the list. */
  dropUndrawn(i) {
    const view = this.pageViews.get(i);
    if (!view || this.buffer.has(view)) return;
    view.cancel();
    this.pageViews.delete(i);
  }

  /** `boxTop` is the stage's scroll offset when the page box is scaled (read once for many pages). */
  placePage(view, boxTop = this.placingScrollTop()) {
    const i = view.index;
    if (!(i < this.geo.widths.length)) return;
    const w = this.geo.widths[i];
    const h = this.geo.heights[i];
    const top = this.screenTop(this.geo.tops[i] + (this.geo.rowHeights[i] - h) / 2, boxTop);
    let left = `calc(50% - ${(w / 2).toFixed(2)}px)`;
    if (this.spread) left = i % 2 === 0 ? `calc(50% - ${(SPREAD_GAP / 2 + w).toFixed(2)}px)` : `calc(50% + ${SPREAD_GAP / 2}px)`;
    view.update({ left, top, width: w, height: h });
  }

  /**
   * Sizes and places every page at the present zoom, rotation and spread; the thumbnails too
   * unless only the zoom changed (`rail: false`: their sizes do not follow the zoom).
   */
  layout({ rail = true } = {}) {
    if (!this.engine) return;
    this.geo = computeLayout(this.effectiveSizes(), { zoom: this.zoom, spread: this.spread, mm2px: MM2PX });
    const view = this.active ? this.stage.clientHeight : 0;
    const boxHeight = Math.min(this.geo.height, MAX_BOX_HEIGHT);
    this.scrollRatio = scrollRatioFor(this.geo.height, view);
    this.pageList.setLayout(this.geo.tops, this.geo.rowHeights, boxHeight, this.geo.width);
    this.pagesBox.classList.toggle('spread', this.spread);
    const boxTop = this.placingScrollTop();
    for (const view of this.pageViews.values()) this.placePage(view, boxTop);
    if (rail || this.rail.tops.length !== this.pageCount) this.rail.layout();
  }

  pageAt(offset) {
    return findPageAt(this.geo.tops, offset, this.spread);
  }

  /**
   * The stage's and the rail's scroll offsets and heights, read together before anything is
   * changed: a read after the placeholders' style writes would lay the page out once more.
   */
  readView() {
    const stage = this.stage;
    return { boxTop: stage.scrollTop, height: stage.clientHeight, rail: this.rail.readView() };
  }

  /** Mounts what the view (read by `readView`) needs and lets the queue draw it. */
  refresh(view = this.readView()) {
    if (!this.active || !this.engine) return;
    const { boxTop, height } = view;
    this.placingTop = boxTop;
    const seen = this.pageList.update(boxTop * this.scrollRatio, height);
    if (this.scrollRatio !== 1) for (const i of this.pageList.mounted.keys()) this.placePage(this.pageView(i), boxTop);
    this.placingTop = undefined;
    if (seen && this.spread && seen[1] % 2 === 0 && seen[1] + 1 < this.pageCount) seen[1] += 1;
    this.visiblePages = seen;
    this.rail.refresh(view.rail);
    this.queue.pump();
    this.textLayersWanted();
  }

  /** The stage scrolled: the current page, the reading progress, then what to draw (once per frame). */
  onScroll() {
    if (!this.active || this.frame) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      if (!this.active || !this.engine) return;
      const view = this.readView();
      this.scrollingDown = view.boxTop >= this.lastScrollTop;
      this.lastScrollTop = view.boxTop;
      this.setCurrent(this.pageAt(view.boxTop * this.scrollRatio + PROBE_LINE * view.height), false, view.rail);
      bus.dispatch('updateviewarea', { viewer: this });
      this.refresh(view);
    });
  }

  /** Drawn pages want their text layers: added once scrolling has rested (again after each scroll). */
  textLayersWanted() {
    clearTimeout(this.textLayerTimer);
    this.textLayerTimer = setTimeout(() => {
      this.textLayerTimer = 0;
      if (!this.active) return;
      for (const i of this.pageList.mounted.keys()) this.pageViews.get(i)?.attachDueTextLayer();
    }, TEXT_LAYER_REST_MS);
  }

  onRailScroll() {
    if (!this.active) return;
    this.rail.refresh();
    this.queue.pump();
  }

  /** `railView`: the rail's offsets as read at the start of the frame (see `readView`). */
  setCurrent(index, force = false, railView = undefined) {
    if (index === this.current && !force) return;
    const previous = this.current;
    this.current = index;
    this.rail.markCurrent(index, previous, railView);
    bus.dispatch('pagechanging', { viewer: this, index, previous });
  }

  drawn(view, ok) {
    if (!ok) return;
    if (view.isPage) {
      const visible = this.visiblePages ? this.visiblePages[1] - this.visiblePages[0] + 1 : 1;
      this.buffer.touch(view, { limit: Math.max(DRAWN_PAGES_KEPT, 2 * visible + 1), onScreen: (v) => this.isVisible(v.index) });
      mark('first-page-drawn', this.engine);
      bus.dispatch('pagerendered', { viewer: this, index: view.index, element: view.element, scale: this.scale, rotation: this.pageRotation(view.index) });
    } else {
      mark('first-thumbnail-drawn', this.engine);
      bus.dispatch('thumbnailrendered', { viewer: this, index: view.index });
    }
  }

  isVisible(i) {
    return !!this.visiblePages && i >= this.visiblePages[0] && i <= this.visiblePages[1];
  }

  /**
   * A run of zoom steps draws once: drawings under way stop, the drawn pages are stretched,
   * and drawing starts again 70 ms after the last step. Before any page is drawn there is
   * nothing to stretch, so drawing starts at once.
   */
  setZoom(z, mode = 'custom') {
    if (!this.engine) return;
    const zoom = clampZoom(z);
    if (zoom === this.zoom && mode === this.mode && this.geo.tops.length === this.pageCount) return;
    this.zoom = zoom;
    this.mode = mode;
    this.layout({ rail: false });
    this.queue.cancelWhere((v) => v.isPage);
    clearTimeout(this.zoomTimer);
    this.zoomTimer = null;
    if (this.buffer.size) {
      this.zoomTimer = setTimeout(() => {
        this.zoomTimer = null;
        this.refresh();
      }, RENDER_DELAY_MS);
    }
    bus.dispatch('scalechanging', { viewer: this, scale: this.zoom, mode });
    this.refresh();
  }

  /** Goes to page i: a short hop scrolls smoothly, a long one (or `smooth: false`) lands at once. */
  goPage(i, { smooth = true } = {}) {
    if (!this.engine) return;
    const n = this.pageCount;
    let index = Math.min(Math.max(Math.trunc(Number(i) || 0), 0), Math.max(n - 1, 0));
    if (this.spread) index -= index % 2;
    const far = Math.abs(index - this.current) > SMOOTH_JUMP_PAGES;
    this.setDocOffset((this.geo.tops[index] ?? 0) - TOP_MARGIN, far || !smooth ? 'auto' : 'smooth');
    this.setCurrent(index, true);
  }

  toggleSpread() {
    if (!this.engine) return;
    this.spread = !this.spread;
    const page = this.current;
    this.layout();
    bus.dispatch('spreadmodechanged', { viewer: this, spread: this.spread });
    this.fitWidth();
    this.goPage(page);
  }

  /**
   * A page's own size became known: lay out again, keeping the page being read in place.
   * Sizes that arrive together (a PDF's pages read in the background) make one layout a frame.
   */
  pageSizeLearnt(index) {
    const size = this.engine?.pageSize(index);
    if (size && index < this.sizes.w.length) {
      this.sizes.w[index] = size.w;
      this.sizes.h[index] = size.h;
    }
    (this.sizesLearnt ??= new Set()).add(index);
    if (this.sizeFrame) return;
    this.sizeFrame = requestAnimationFrame(() => {
      this.sizeFrame = 0;
      const learnt = [...this.sizesLearnt];
      this.sizesLearnt.clear();
      // a size that turns out as assumed changes nothing (and must not stop a smooth scroll)
      if (!this.engine || !learnt.some((i) => this.sizeDiffers(i))) return;
      if (!this.active) {
        this.layout();
        return;
      }
      this.keepPageInPlace(() => { this.layout(); this.refit(); });
      this.refresh();
    });
  }

  /** Whether page i's size differs from the one it is laid out with. */
  sizeDiffers(i) {
    if (!(i < this.geo.widths.length)) return true;
    const { w, h } = this.effectiveSize(i);
    return Math.abs(w * this.scale - this.geo.widths[i]) > 0.01 || Math.abs(h * this.scale - this.geo.heights[i]) > 0.01;
  }

  /** Puts the viewer's DOM in place (with the ids the page's style and tests know) and starts drawing. */
  show() {
    if (!this.pagesSlot.parentNode) $('viewer').append(this.pagesSlot);
    if (!this.rail.slot.parentNode) $('rail').append(this.rail.slot);
    if (!this.outlineEl.parentNode) $('outline').append(this.outlineEl);
    this.pagesBox.id = 'pages';
    this.rail.listEl.id = 'railList';
    this.outlineEl.id = 'outlineTree';
    for (const slot of [this.pagesSlot, this.rail.slot]) slot.classList.remove('aside');
    this.outlineEl.hidden = false;
    this.active = true;
    this.engine?.activate?.();
    const stage = this.stage;
    stage.scrollTop = this.scrollTop;
    this.lastScrollTop = this.scrollTop;
    $('rail').scrollTop = this.railScroll;
    if (this.rail.sheetWidth !== this.rail.measure()) this.rail.layout();
    if (this.held) return;
    this.queue.start();
    this.refresh();
  }

  /**
   * Holds `node` over the top of the pages while they scroll. It takes no room: the pages'
   * places are worked out without it.
   */
  pinOverPages(node) {
    this.pagesSlot.prepend(el('div', { class: 'pages-pin' }, [node]));
  }

  /** Shown but not drawing yet (a document being fitted before its first page is drawn). */
  hold() {
    this.held = true;
  }

  resume() {
    this.held = false;
    if (!this.active) return;
    this.queue.start();
    this.refresh();
  }

  /** Takes the viewer's DOM out of sight (nothing is copied) and stops its drawing. */
  hide() {
    if (!this.active) return;
    this.scrollTop = this.stage.scrollTop;
    this.railScroll = $('rail').scrollTop;
    this.active = false;
    cancelAnimationFrame(this.frame);
    this.frame = 0;
    this.queue.stop();
    for (const box of [this.pagesBox, this.rail.listEl, this.outlineEl]) box.removeAttribute('id');
    for (const slot of [this.pagesSlot, this.rail.slot]) slot.classList.add('aside');
    this.outlineEl.hidden = true;
    this.engine?.release?.();
  }

  /** Pixels of the canvases its drawings hold (pages kept drawn, thumbnails). */
  canvasPixels() {
    let pixels = 0;
    for (const view of [...this.pageViews.values(), ...this.rail.views.values()]) {
      for (const canvas of view.element.getElementsByTagName('canvas')) pixels += canvas.width * canvas.height;
    }
    return pixels;
  }

  /** A hidden viewer gives back its drawings: the pages and thumbnails are drawn again once it is shown. */
  letGoOfDrawings() {
    if (this.active) return;
    for (const view of this.pageViews.values()) {
      this.buffer.forget(view);
      view.reset();
    }
    for (const view of this.rail.views.values()) view.reset();
  }

  /** Counts for diagnosis and tests: views drawn, drawing, and placeholders in the document. */
  stats() {
    const views = [...this.pageViews.values()];
    return {
      drawn: views.filter((v) => v.renderingState === RenderingStates.FINISHED).map((v) => v.index).sort((a, b) => a - b),
      running: views.filter((v) => v.renderingState === RenderingStates.RUNNING).map((v) => v.index),
      mounted: this.pageList.mountedCount,
      thumbsMounted: this.rail.list.mountedCount,
      queueIdle: this.queue.idle,
    };
  }

  async destroy() {
    bus.dispatch('viewerclosing', { viewer: this });
    this.hide();
    clearTimeout(this.zoomTimer);
    clearTimeout(this.textLayerTimer);
    cancelAnimationFrame(this.sizeFrame);
    this.queue.stop();
    for (const view of this.pageViews.values()) view.destroy();
    this.pageViews.clear();
    this.rail.destroy();
    this.pagesSlot.remove();
    this.outlineTree?.destroy();
    this.pageGrid?.destroy();
    this.outlineEl.remove();
    this.sizeOff?.();
    const engine = this.engine;
    this.engine = null;
    try {
      await engine?.destroy?.();
    } catch {
      // a document that cannot be released cleanly is dropped all the same
    }
  }
}

Object.assign(Viewer.prototype, scrollPosition, rotation, fitting);
