// A viewer's view rotation: per page, 0/90/180/270 degrees clockwise, display only (the file
// never changes). Turned pages are drawn again; the page being read stays in place. Mixed into Viewer.
import { bus } from '../event-bus.js';
import { toast } from '../feedback.js';
import { normalRotation } from './geometry.js';

export const rotation = {
  rotate(indices, angle) {
    if (!this.engine) return;
    for (const i of indices) this.rotation[i] = angle(i);
    for (const i of indices) {
      const view = this.pageViews.get(i);
      if (view) {
        this.buffer.forget(view);
        view.reset();
      }
      this.rail.resetThumb(i);
    }
    if (this.active) this.keepPageInPlace(() => { this.layout(); this.refit(); });
    else this.layout();
    bus.dispatch('rotationchanging', { viewer: this, indices });
    this.refresh();
  },

  rotatePage(i) {
    if (!(i >= 0 && i < this.pageCount)) return;
    this.rotate([i], (k) => (this.pageRotation(k) + 90) % 360);
  },

  rotateAllPages() {
    this.rotate([...Array(this.pageCount).keys()], (k) => (this.pageRotation(k) + 90) % 360);
  },

  resetRotation() {
    if (!this.engine) return;
    const turnedPages = [...Array(this.pageCount).keys()].filter((i) => this.pageRotation(i) !== 0);
    if (!turnedPages.length) {
      toast('当前没有旋转过的页面', 'info', 1800);
      return;
    }
    this.rotate(turnedPages, () => 0);
  },

  hasRotation() {
    return this.rotation.some((deg) => normalRotation(deg) !== 0);
  },
};
