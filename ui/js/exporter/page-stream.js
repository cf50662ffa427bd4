// The pages of a document as encoded images, one after another, for the bulk exports.
// One canvas serves every page (allocating a page-sized canvas costs more than drawing the
// page), and while one page is being encoded off the page's thread the next is drawn, with
// at most `IN_FLIGHT` encodings waiting so memory stays bounded.
import { encodeCanvas } from './encode.js';
import { ofdPageCanvas, pdfPageCanvas } from './rasterize.js';
import { throwIfAborted } from '../engine/interface.js';

const IN_FLIGHT = 2;

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

function rasterInto(canvas, doc, kind, index, rotation, { dpi, ofdScale }) {
  return kind === 'pdf'
    ? pdfPageCanvas(doc, index, dpi, rotation, canvas)
    : ofdPageCanvas(doc, index, ofdScale, rotation, canvas);
}

/**
 * Yields `{index, bytes, width, height}` for every page in order. `s`: `{rot(i), dpi,
 * ofdScale}`; `encoding`: `{type, quality}`; `onProgress(done, total)` before each page is
 * drawn; a fired `signal` stops the stream with an AbortError.
 */
export async function* encodedPages(doc, kind, s, { type, quality }, onProgress, signal) {
  const total = doc.pages.length;
  const canvas = document.createElement('canvas');
  canvas.getContext('2d', { alpha: false }); // pages are opaque: PNG without alpha, smaller and faster
  const waiting = [];
  try {
    for (let i = 0; i < total; i++) {
      throwIfAborted(signal);
      onProgress(i + 1, total);
      const raster = await rasterInto(canvas, doc, kind, i, s.rot(i), s);
      const { width, height } = raster;
      const encoded = encodeCanvas(raster, type, quality).then((bytes) => ({ index: i, bytes, width, height }));
      encoded.catch(() => {}); // seen when it is awaited; a stream left early must not report it
      waiting.push(encoded);
      if (waiting.length >= IN_FLIGHT) yield await waiting.shift();
      await nextTurn(); // the interface (the busy text, a cancel click) gets its turn
    }
    while (waiting.length) {
      throwIfAborted(signal);
      yield await waiting.shift();
    }
  } finally {
    canvas.width = 0; // the pixels go now, not when the collector runs
    canvas.height = 0;
  }
}
