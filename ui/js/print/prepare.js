// Preparing pages for print, one at a time: each page is drawn at the print resolution
// (less for pages larger than A2), encoded as PNG, handed on, and its pixels freed before
// the next page is drawn, so that memory stays flat however many pages there are.
import { abortError, throwIfAborted } from '../engine/interface.js';
import { PRINT_DPI, pageDpi, rasterSizeMm } from './plan.js';

/**
 * A page source for printing.
 * @typedef {object} PrintSource
 * @property {number} count
 * @property {(index:number) => {w:number,h:number}} sizeMm  Turned as viewed; may be an estimate.
 * @property {(index:number, dpi:number, signal?:AbortSignal) => Promise<HTMLCanvasElement>} raster
 *           The page turned as viewed, at `dpi` pixels per inch, on white.
 */

/**
 * @typedef {{index:number, blob:Blob, widthMm:number, heightMm:number}} PreparedPage
 */

function pngOf(canvas, pageNo) {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error(`第 ${pageNo} 页图像编码失败`))), 'image/png');
  });
}

function release(canvas) {
  canvas.width = 0;
  canvas.height = 0;
}

/**
 * Prepares the pages `indices` (all pages when absent) of `source` in order and awaits
 * `deliver(page)` for each before the next. Rejects with an AbortError once `signal` fires.
 */
export async function preparePages(source, { deliver, indices, signal, onProgress = () => {}, dpi = PRINT_DPI } = {}) {
  const order = indices ?? Array.from({ length: source.count }, (_, i) => i);
  for (let k = 0; k < order.length; k++) {
    throwIfAborted(signal);
    const index = order[k];
    onProgress(k + 1, order.length);
    const pageRes = pageDpi(source.sizeMm(index), dpi);
    const canvas = await source.raster(index, pageRes, signal);
    const { w, h } = rasterSizeMm(canvas, pageRes);
    let blob;
    try {
      throwIfAborted(signal);
      blob = await pngOf(canvas, index + 1);
    } finally {
      release(canvas);
    }
    await deliver({ index, blob, widthMm: w, heightMm: h });
  }
  if (signal?.aborted) throw abortError();
}
