// Draws PDF pages onto canvases: on screen (capped in size, with the markers the page
// view reads) and off screen for export (no cap).
import { ownRotation, pageProxy } from './document.js';
import { drawingEnded, drawingStarted } from './page-sizes.js';
import { abortError, throwIfAborted } from '../engine/interface.js';
import { nextTask } from '../engine/next-task.js';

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

/**
 * Makes the library go on drawing in the next task rather than at the next frame. It draws
 * in slices of about 15 ms and waits for a frame between them; for the page the screen
 * waits for alone, every frame in between is a paint of the whole window that shows
 * nothing new. The library asks for that frame at once when told to go on, so the frame
 * request is answered by a task for just that call.
 */
function continueInNextTask(task) {
  task.onContinue = (goOn) => {
    const frame = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => {
      window.requestAnimationFrame = frame;
      nextTask().then(() => callback(performance.now()));
      return 0;
    };
    try {
      goOn();
    } finally {
      window.requestAnimationFrame = frame;
    }
  };
}

/**
 * Draws the page into the canvas; when `signal` fires the library's render task is
 * cancelled, the canvas emptied, and the promise rejects with an AbortError. `waitedFor`:
 * nothing else draws while the screen waits for this page.
 */
async function drawInto(canvas, proxy, viewport, signal, waitedFor = false) {
  throwIfAborted(signal);
  const ctx = canvas.getContext('2d', { alpha: false });
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  const task = proxy.render({ canvasContext: ctx, viewport, background: '#ffffff' });
  if (waitedFor) continueInNextTask(task);
  const cancel = () => task.cancel();
  signal?.addEventListener('abort', cancel, { once: true });
  try {
    await task.promise;
    throwIfAborted(signal);
  } catch (err) {
    if (!signal?.aborted) throw err;
    canvas.width = 0;
    canvas.height = 0;
    throw abortError();
  } finally {
    signal?.removeEventListener('abort', cancel);
  }
}

function pageCanvas(viewport, canvas = document.createElement('canvas')) {
  resizeCanvas(canvas, Math.max(1, Math.round(viewport.width)), Math.max(1, Math.round(viewport.height)));
  return canvas;
}

/**
 * A canvas of page `index` at `pxPerPt` device pixels per point, turned by `extraRotation`;
 * `capped` keeps it within the on-screen canvas limits.
 */
export async function drawPdfPage(doc, index, options = {}) {
  drawingStarted(doc);
  try {
    return await drawPage(doc, index, options);
  } finally {
    drawingEnded(doc);
  }
}

async function drawPage(doc, index, { pxPerPt, extraRotation = 0, capped = false, signal, canvas, waitedFor }) {
  throwIfAborted(signal);
  const proxy = await pageProxy(doc, index);
  throwIfAborted(signal);
  const rotation = absoluteRotation(proxy, extraRotation);
  const base = proxy.getViewport({ scale: 1, rotation });
  const scale = capped ? cappedScale(base.width, base.height, pxPerPt) : pxPerPt;
  const viewport = proxy.getViewport({ scale, rotation });
  const target = pageCanvas(viewport, canvas);
  await drawInto(target, proxy, viewport, signal, waitedFor);
  return target;
}

/** Marks a drawn canvas as a page's: it fills the page's element, whose size the view sets. */
export function asPageCanvas(canvas) {
  canvas.className = 'pdf-canvas';
  canvas.style.display = 'block';
  canvas.style.width = '100%';
  canvas.style.height = '100%';
  return canvas;
}

/** On-screen canvas of a page, `cssWidth` CSS px wide at pixel ratio `dpr`, turned by `extraRotation`. */
export async function renderPdfPage(doc, index, cssWidth, dpr = 1, extraRotation = 0) {
  const proxy = await pageProxy(doc, index);
  const base = proxy.getViewport({ scale: 1, rotation: absoluteRotation(proxy, extraRotation) });
  const canvas = asPageCanvas(await drawPdfPage(doc, index, { pxPerPt: (cssWidth * dpr) / base.width, extraRotation, capped: true }));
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
  const base = proxy.getViewport({ scale: 1, rotation: absoluteRotation(proxy, extraRotation) });
  return drawPdfPage(doc, index, { pxPerPt: targetWidthPx / base.width, extraRotation, canvas });
}
