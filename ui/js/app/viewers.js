// The active viewer: the one whose document the window shows. Tabs hold the others; the
// drawings they keep while hidden are bounded: canvases cost the web view memory whether
// shown or not, and past its limit it gives new canvases none, drawing them blank.
import { bus } from './event-bus.js';

let active = null;
let opening = 0;

/**
 * Canvas pixels that hidden viewers keep together (256 MB at four bytes a pixel). Past it,
 * the viewers left longest ago let go of their drawings, to be drawn again when shown; the
 * one left last keeps its drawings whatever they cost (going back to it draws nothing).
 */
export const HIDDEN_CANVAS_PIXELS = 64 * 1024 * 1024;
/** Viewers with a document, the one shown last first. */
let shownOrder = [];

function keepHiddenWithinBudget() {
  shownOrder = shownOrder.filter((v) => v.engine);
  let kept = 0;
  shownOrder.forEach((viewer, k) => {
    if (k === 0) return; // the one shown
    const pixels = viewer.canvasPixels();
    if (k > 1 && pixels && kept + pixels > HIDDEN_CANVAS_PIXELS) viewer.letGoOfDrawings();
    else kept += pixels;
  });
}

/** The viewer now shown, or null when no document is open. */
export function activeViewer() {
  return active;
}

/**
 * While documents are being opened, thumbnails wait: the page of the document about to be
 * shown comes before any thumbnail. `opensBegin`/`opensEnd` count the opens in the queue.
 */
export function opensBegin() {
  opening += 1;
}

export function opensEnd() {
  opening = Math.max(0, opening - 1);
  if (!opening) active?.refresh();
}

export function thumbnailsHeld() {
  return opening > 0;
}

/** Hides the active viewer and shows `viewer` (or none); tells the bus. */
export function setActiveViewer(viewer) {
  if (active === viewer) return;
  active?.hide();
  active = viewer;
  if (viewer) shownOrder = [viewer, ...shownOrder.filter((v) => v !== viewer)];
  keepHiddenWithinBudget();
  viewer?.show();
  bus.dispatch('viewerchanged', { viewer });
}
