// Draws PDF pages onto canvases: on screen (capped in size, with the markers the page
// view reads) and off screen for export (no cap).
import { ownRotation, pageProxy } from './document.js';

/** Largest side, in device pixels, of an on-screen page canvas. */
export const MAX_CANVAS_SIDE = 8192;
/** Largest pixel count of an on-screen page canvas. */
export const MAX_CANVAS_PIXELS = 8192 * 8192;

/**
 * The angle handed to the library: it replaces the page's own rotation, so the page's
 * own part is added to the view rotation (else a page stored turned would be shown
 * straightened).
 */
export function absoluteRotation(proxy, extraRotation = 0) {
  return (((ownRotation(proxy) + extraRotation) % 360) + 360) % 360;
}

/** The scale after the on-screen canvas limits, for a page `base` (scale 1) drawn at `scale`. */
export function cappedScale(baseW, baseH, scale) {
  const pxW = baseW * scale;
  const pxH = baseH * scale;
  if (Math.max(pxW, pxH) <= MAX_CANVAS_SIDE && pxW * pxH <= MAX_CANVAS_PIXELS) return scale;
  return scale * Math.min(MAX_CANVAS_SIDE / Math.max(pxW, pxH), Math.sqrt(MAX_CANVAS_PIXELS / (pxW * pxH)));
}

/** Sets a canvas's size, leaving it alone when it already has that size (a resize reallocates). */
export function resizeCanvas(canvas, width, height) {
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
}

async function drawInto(canvas, proxy, viewport) {
  const ctx = canvas.getContext('2d', { alpha: false });
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  await proxy.render({ canvasContext: ctx, viewport, background: '#ffffff' }).promise;
}

/** On-screen canvas of a page, `cssWidth` CSS px wide at pixel ratio `dpr`, turned by `extraRotation`. */
export async function renderPdfPage(doc, index, cssWidth, dpr = 1, extraRotation = 0) {
  const proxy = await pageProxy(doc, index);
  const rotation = absoluteRotation(proxy, extraRotation);
  const base = proxy.getViewport({ scale: 1, rotation });
  const scale = cappedScale(base.width, base.height, (cssWidth * dpr) / base.width);
  const viewport = proxy.getViewport({ scale, rotation });
  const canvas = document.createElement('canvas');
  canvas.className = 'pdf-canvas';
  canvas.width = Math.max(1, Math.round(viewport.width));
  canvas.height = Math.max(1, Math.round(viewport.height));
  canvas.style.width = '100%';
  canvas.style.height = '100%';
  canvas.style.display = 'block';
  await drawInto(canvas, proxy, viewport);
  canvas.dataset.cssWidth = String(cssWidth);
  canvas.dataset.rotation = String(extraRotation);
  return canvas;
}

/**
 * Off-screen canvas of a page, `targetWidthPx` device pixels wide, for export. A bulk export
 * passes the same `canvas` for every page: a fresh canvas costs more than drawing a page.
 */
export async function renderPdfPageToCanvas(doc, index, targetWidthPx, extraRotation = 0, canvas = document.createElement('canvas')) {
  const proxy = await pageProxy(doc, index);
  const rotation = absoluteRotation(proxy, extraRotation);
  const base = proxy.getViewport({ scale: 1, rotation });
  const viewport = proxy.getViewport({ scale: targetWidthPx / base.width, rotation });
  resizeCanvas(canvas, Math.round(viewport.width), Math.round(viewport.height));
  await drawInto(canvas, proxy, viewport);
  return canvas;
}
