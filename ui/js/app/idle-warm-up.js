// The engines a later document may need, loaded once the viewer has drawn what it had to
// draw of the first document (its first pages and thumbnails): a PDF opened or handed over
// after an OFD then finds PDF.js and its worker running (starting them costs about as much
// as opening the PDF), and the other way round. What is loaded already is not loaded again.
import { bus } from './event-bus.js';
import { warmUpEngine } from '../engine/warm-up.js';

// How long the viewer's drawing queue must stay empty: the gaps between its drawings are shorter.
export const REST_MS = 300;
const KINDS = ['pdf', 'ofd'];

/** Loads the other engines once, when a viewer has drawn and its queue has rested `rest` ms. */
export function warmUpEnginesWhenIdle(rest = REST_MS) {
  let timer = 0;
  const offs = [];
  const check = ({ viewer }) => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      if (!viewer?.queue?.idle) return; // still drawing: the next drawing that ends checks again
      for (const off of offs.splice(0)) off();
      for (const kind of KINDS) warmUpEngine(kind);
    }, rest);
  };
  offs.push(bus.on('pagerendered', check), bus.on('thumbnailrendered', check));
}
