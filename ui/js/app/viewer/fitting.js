// A viewer's two fit modes, measured against the stage. Mixed into Viewer.
import { MM2PX, rowWidthMM, rowHeightMM } from './geometry.js';

const FIT_ALLOWANCE = { w: 56, h: 48 };
const stageSize = (stage) => `${stage.offsetWidth}×${stage.offsetHeight}`;

export const fitting = {
  /** The stage's room for pages, measured with its vertical scrollbar forced on. */
  stageRoom() {
    const stage = this.stage;
    const before = stage.style.overflowY;
    stage.style.overflowY = 'scroll';
    const room = { width: stage.clientWidth - FIT_ALLOWANCE.w, height: stage.clientHeight - FIT_ALLOWANCE.h };
    stage.style.overflowY = before;
    this.fittedTo = stageSize(stage);
    return room;
  },

  fitWidth() {
    if (!this.engine) return;
    this.setZoom(this.stageRoom().width / (rowWidthMM(this.effectiveSizes(), this.spread) * MM2PX), 'fitWidth');
  },

  fitPage() {
    if (!this.engine) return;
    const { width, height } = this.stageRoom();
    const sizes = this.effectiveSizes();
    const z = Math.min(width / (rowWidthMM(sizes, this.spread) * MM2PX), height / (rowHeightMM(sizes) * MM2PX));
    this.setZoom(z, 'fitPage');
  },

  /** Applies the fit again only when the stage changed size since the last fit (a tab coming back). */
  refitIfResized() {
    if (this.fittedTo !== stageSize(this.stage)) this.refit();
  },

  /** Applies the fit again when the mode is one of the fits; "custom" keeps its zoom. */
  refit() {
    if (this.mode === 'fitWidth') this.fitWidth();
    else if (this.mode === 'fitPage') this.fitPage();
  },
};
