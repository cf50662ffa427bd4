// One page of a viewer: its placeholder element, size, rendering state and render task.
// The viewer places it (`update`), the rendering queue draws it (`draw`), the drawn buffer
// lets its drawing go (`reset`), and closing the viewer ends it (`destroy`).
import { el } from '../dom.js';
import { isAbort } from '../../engine/interface.js';
import { RenderingStates } from './rendering-states.js';
import { putInParts } from './in-parts.js';
import { userMessage } from '../../error-text.js';

/** A drawing that differs from the page's width by more than this share is drawn again. */
const STALE_SHARE = 0.02;
const SCREEN_PIXEL_RATIO_CAP = 2.5;

function errorBox(i, err) {
  return el('div', { class: 'page-error' }, [
    el('div', { text: `第 ${i + 1} 页渲染失败` }),
    el('div', { class: 'page-error-msg', text: userMessage(err) }),
  ]);
}

export class PageView {
  constructor(viewer, index) {
    this.viewer = viewer;
    this.index = index;
    this.isPage = true;
    // kind-ofd / kind-pdf: a styling hook named after the format shown
    this.element = el('div', { class: `page kind-${String(viewer.engine?.format ?? '').toLowerCase()}`, data: { index } });
    this.renderingState = RenderingStates.INITIAL;
    this.controller = null;
    this.drawn = null; // {width, rotation} of the drawing in place
    this.textLayerDue = null; // the drawing whose text layer waits for scrolling to rest
    this.failed = false;
    this.width = 0;
  }

  /** Places and sizes the placeholder (px); the drawing in place is stretched until redrawn. */
  update({ left, top, width, height }) {
    const s = this.element.style;
    s.left = left;
    s.top = `${top.toFixed(2)}px`;
    s.width = `${width.toFixed(2)}px`;
    s.height = `${height.toFixed(2)}px`;
    this.width = width;
    this.fitTextLayer();
  }

  /** Whether the drawing in place no longer suits the page: none, another rotation, or a raster of another width. */
  isStale() {
    if (!this.drawn) return true;
    if (this.drawn.rotation !== this.viewer.pageRotation(this.index)) return true;
    if (this.viewer.engine?.capabilities?.vectorDrawing) return false;
    const width = Math.round(this.width);
    return !width || Math.abs(width - this.drawn.width) > STALE_SHARE * width;
  }

  /** Whether the queue should draw this view now. */
  wantsDrawing() {
    return this.renderingState !== RenderingStates.RUNNING && !this.failed && this.isStale();
  }

  /** `waitedFor`: nothing else draws while the screen waits for this page (see the engine's render). */
  async draw({ waitedFor = false } = {}) {
    const { viewer, index } = this;
    const engine = viewer.engine;
    const rotation = viewer.pageRotation(index);
    const width = Math.round(this.width);
    this.controller?.abort();
    const controller = new AbortController();
    this.controller = controller;
    this.renderingState = RenderingStates.RUNNING;
    try {
      const node = await engine.render(index, {
        purpose: 'screen',
        scale: viewer.scale,
        rotation,
        pixelRatio: Math.min(SCREEN_PIXEL_RATIO_CAP, window.devicePixelRatio || 1),
        signal: controller.signal,
        waitedFor,
      });
      if (controller.signal.aborted) return false;
      const placed = putInParts(this.element, node, controller.signal);
      if (node.dataset?.note) this.element.append(el('div', { class: 'page-note', text: node.dataset.note }));
      await placed;
      if (controller.signal.aborted) return false;
      this.drawn = { width, rotation };
      this.renderingState = RenderingStates.FINISHED;
      if (engine.capabilities?.textLayer && engine.textLayer) {
        this.textLayerDue = { node, width, rotation, signal: controller.signal };
        viewer.textLayersWanted();
      }
      return true;
    } catch (err) {
      if (isAbort(err) || controller.signal.aborted) return false;
      this.failed = true;
      this.drawn = null;
      this.renderingState = RenderingStates.INITIAL;
      this.element.replaceChildren(errorBox(index, err));
      console.error('页面渲染失败', index, err);
      return false;
    } finally {
      if (this.controller === controller) this.controller = null;
    }
  }

  /** Adds the text layer the last drawing left for later (the viewer asks once scrolling rests). */
  attachDueTextLayer() {
    const due = this.textLayerDue;
    this.textLayerDue = null;
    if (due && !due.signal.aborted) this.attachTextLayer(due.node, due.width, due.rotation, due.signal);
  }

  async attachTextLayer(node, width, rotation, signal) {
    try {
      const { layer, hasText } = await this.viewer.engine.textLayer(this.index, { width, rotation });
      if (!layer || !hasText || signal.aborted || node.parentNode !== this.element) return;
      layer.dataset.index = String(this.index);
      this.element.querySelector('.textLayer')?.remove();
      this.element.append(layer);
      this.element.classList.add('has-text-layer');
      this.fitTextLayer();
    } catch (err) {
      console.warn('文字层生成失败', this.index, err);
    }
  }

  /** Scales the text layer, laid out at its own width, to the placeholder's width. */
  fitTextLayer() {
    const layer = this.element.querySelector('.textLayer');
    const w = parseFloat(layer?.style.width) || 0;
    if (!w) return;
    layer.style.transformOrigin = '0 0';
    layer.style.transform = `scale(${(this.width / w).toFixed(4)})`;
  }

  /** Stops a drawing under way; what was drawn before stays. */
  cancel() {
    if (this.renderingState !== RenderingStates.RUNNING) return;
    this.controller?.abort();
    this.controller = null;
    this.renderingState = this.drawn ? RenderingStates.FINISHED : RenderingStates.PAUSED;
  }

  /** Lets the drawing go: an empty placeholder, to be drawn again when wanted. */
  reset() {
    this.controller?.abort();
    this.controller = null;
    this.textLayerDue = null;
    this.element.replaceChildren();
    this.drawn = null;
    this.failed = false;
    this.renderingState = RenderingStates.INITIAL;
  }

  destroy() {
    this.reset();
    this.element.remove();
  }
}
