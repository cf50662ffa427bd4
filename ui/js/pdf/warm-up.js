// PDF.js and its worker started ahead of the first PDF, so that both load while the rest
// of the page does and the file is read (see ../engine/warm-up.js).
import { loadPdfJs, sharedPdfWorker } from './loader.js';

/** Loads the library and starts the shared worker; never fails. */
export function warmUpPdf() {
  return loadPdfJs().then(sharedPdfWorker).catch(() => {});
}
