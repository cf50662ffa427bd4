// The active viewer: the one whose document the window shows. Tabs hold the others.
import { bus } from './event-bus.js';

let active = null;
let opening = 0;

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
  viewer?.show();
  bus.dispatch('viewerchanged', { viewer });
}
