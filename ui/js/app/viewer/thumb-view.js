// One thumbnail of a viewer's rail: its button, sheet, rendering state and render task.
// Thumbnails stay drawn once drawn (until the page is turned).
import { el } from '../dom.js';
import { isAbort } from '../../engine/interface.js';
import { RenderingStates } from './rendering-states.js';
import { putInParts } from './in-parts.js';

const THUMB_PIXEL_RATIO_CAP = 2;
const DEFAULT_WIDTH = 140;

export class ThumbView {
  constructor(viewer, index) {
    this.viewer = viewer;
    this.index = index;
    this.sheet = el('div', { class: 'thumb-sheet' });
    this.element = el('button', { class: 'thumb', data: { index } }, [this.sheet, el('span', { class: 'thumb-no', text: String(index + 1) })]);
    this.element.addEventListener('click', () => viewer.goPage(index));
    this.renderingState = RenderingStates.INITIAL;
    this.controller = null;
    this.width = 0;
    this.drawnRotation = null;
  }

  update({ top, width, height, aspect }) {
    this.element.style.top = `${top.toFixed(2)}px`;
    this.sheet.style.aspectRatio = aspect;
    this.sheet.style.height = `${height.toFixed(2)}px`;
    this.width = width;
  }

  wantsDrawing() {
    if (this.renderingState === RenderingStates.RUNNING || this.failed) return false;
    return this.renderingState !== RenderingStates.FINISHED || this.drawnRotation !== this.viewer.pageRotation(this.index);
  }

  async draw() {
    const { viewer, index } = this;
    const rotation = viewer.pageRotation(index);
    const size = viewer.effectiveSize(index);
    const width = this.width || DEFAULT_WIDTH;
    const controller = new AbortController();
    this.controller = controller;
    this.renderingState = RenderingStates.RUNNING;
    try {
      const node = await viewer.engine.render(index, {
        purpose: 'thumbnail',
        scale: width / (size.w || 210),
        rotation,
        pixelRatio: Math.min(THUMB_PIXEL_RATIO_CAP, window.devicePixelRatio || 1),
        signal: controller.signal,
      });
      if (controller.signal.aborted) return false;
      await putInParts(this.sheet, node, controller.signal);
      if (controller.signal.aborted) return false;
      this.drawnRotation = rotation;
      this.renderingState = RenderingStates.FINISHED;
      return true;
    } catch (err) {
      if (!isAbort(err) && !controller.signal.aborted) this.failed = true; // tried again when it is next shown
      this.renderingState = RenderingStates.INITIAL;
      return false;
    } finally {
      if (this.controller === controller) this.controller = null;
    }
  }

  cancel() {
    if (this.renderingState !== RenderingStates.RUNNING) return;
    this.controller?.abort();
    this.controller = null;
    this.renderingState = RenderingStates.PAUSED;
  }

  reset() {
    this.controller?.abort();
    this.controller = null;
    this.sheet.replaceChildren();
    this.failed = false;
    this.drawnRotation = null;
    this.renderingState = RenderingStates.INITIAL;
  }

  destroy() {
    this.reset();
    this.element.remove();
  }
}
