// The page source of a print: a document engine drawing for the purpose "print", with the
// view's turn of each page.
import { printPxPerMm } from './plan.js';

const normalTurn = (r) => (((Math.round((Number(r) || 0) / 90) * 90) % 360) + 360) % 360;

/** A size turned by the view's rotation. */
export function turnedSize({ w, h }, rotation) {
  return normalTurn(rotation) % 180 ? { w: h, h: w } : { w, h };
}

/**
 * A print source over a document engine; `rotationOf(index)` is the view's turn of a page.
 * The engine draws a page for print as a canvas at `scale` pixels per millimetre.
 */
export function engineSource(engine, rotationOf = () => 0) {
  return {
    count: engine.pageCount,
    sizeMm: (index) => turnedSize(engine.pageSize(index), rotationOf(index)),
    async raster(index, dpi, signal) {
      const rotation = normalTurn(rotationOf(index));
      const drawn = await engine.render(index, { purpose: 'print', scale: printPxPerMm(dpi), rotation, pixelRatio: 1, signal });
      if (!(drawn instanceof HTMLCanvasElement)) throw new Error(`第 ${index + 1} 页无法准备打印`);
      return drawn;
    },
  };
}
