// PDF.js and its worker started ahead of the first PDF, so that both load while the rest
// of the page does and the file is read (see ../engine/warm-up.js).
import { loadPdfJs, sharedPdfWorker, startPdfWorkerEarly } from './loader.js';

/**
 * Loads the library and starts the shared worker, side by side; never fails. `started`:
 * a worker already started on the library's worker script ({port, ready, failed}).
 */
export function warmUpPdf(started = null) {
  startPdfWorkerEarly(started);
  return loadPdfJs().then(sharedPdfWorker).catch(() => {});
}
