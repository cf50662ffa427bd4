// The page view's operations on the active viewer (nothing without a document): what the
// actions, the panels and the tests call.
import { activeViewer } from './viewers.js';
import { state } from './state.js';
import { saveState } from './bridge.js';

const withViewer = (fn) => (...args) => {
  const v = activeViewer();
  return v?.engine ? fn(v, ...args) : undefined;
};

export const goPage = withViewer((v, i) => v.goPage(i));
export const setZoom = withViewer((v, z, mode) => v.setZoom(z, mode));
export const fitWidth = withViewer((v) => v.fitWidth());
export const fitPage = withViewer((v) => v.fitPage());
export const refit = withViewer((v) => v.refit());
export const layout = withViewer((v) => v.layout());
export const rotatePage = withViewer((v, i = v.current) => v.rotatePage(i));
export const rotateAllPages = withViewer((v) => v.rotateAllPages());
export const resetRotation = withViewer((v) => v.resetRotation());
export const pageRotation = (i) => activeViewer()?.pageRotation(i) ?? 0;
export const effectiveSize = (i) => activeViewer()?.effectiveSize(i) ?? { w: 210, h: 297 };
export const pageStep = () => (activeViewer()?.spread ? 2 : 1);
export const current = () => activeViewer()?.current ?? 0;
export const zoom = () => activeViewer()?.zoom ?? 1;

/** The spread toggle: the choice is also the one new tabs take and the one saved. */
export const toggleSpread = withViewer((v) => {
  v.toggleSpread();
  state.spread = v.spread;
  saveState();
});
