// The engines a later document may need, loaded once the first page of the first document
// is on screen and the viewer has rested: a PDF opened or handed over after an OFD then finds
// PDF.js and its worker running (starting them costs about as much as opening the PDF),
// and the other way round. What is loaded already is not loaded again.
import { bus } from './event-bus.js';
import { warmUpEngine } from '../engine/warm-up.js';

// Long enough after page 1 for its thumbnails and neighbours to be drawn first.
export const REST_MS = 2000;
const KINDS = ['pdf', 'ofd'];

/** Loads the other engines once, `REST_MS` after the first page drawn. */
export function warmUpEnginesWhenIdle(rest = REST_MS) {
  const stop = bus.on('pagerendered', () => {
    stop();
    setTimeout(() => {
      for (const kind of KINDS) warmUpEngine(kind);
    }, rest);
  });
}
