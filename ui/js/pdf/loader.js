// Loads PDF.js on first use: one shared load for every caller, whose outcome (success
// or failure) is remembered for the life of the page.

import { mark } from '../trace.js';

export const LIB_SCRIPT = './vendor/pdf.min.js';
export const WORKER_SCRIPT = './vendor/pdf.worker.min.js';
export const CMAP_DIR = './vendor/cmaps/';
export const STANDARD_FONT_DIR = './vendor/standard_fonts/';

export const MSG_LIB_MISSING = 'pdf.js 资源缺失，无法渲染 PDF';
export const MSG_LIB_BROKEN = 'pdf.js 加载异常';

let loading = null;
let worker = null;
let early = null; // the library's worker started early: { port, ready (its first message), failed }

/** Absolute address of a page file, resolved against the page's own base address. */
export function pageFileUrl(path) {
  return new URL(path, document.baseURI).href;
}

/** The library object when it has been loaded, else null. */
export function loadedPdfJs() {
  return globalThis.pdfjsLib || null;
}

/** The library once its script has run: it must have set the library's global. */
function loaded() {
  const lib = globalThis.pdfjsLib;
  if (!lib) throw new Error(MSG_LIB_BROKEN);
  lib.GlobalWorkerOptions.workerSrc = pageFileUrl(WORKER_SCRIPT);
  mark('engine-loaded');
  return lib;
}

/** Waits for the library's script: the page's first script may have added it already (marked data-pdfjs). */
function scriptLoaded() {
  return new Promise((resolve, reject) => {
    let script = document.querySelector('script[data-pdfjs]');
    if (script?.dataset.pdfjs === 'loaded') return resolve();
    if (!script || script.dataset.pdfjs === 'failed') {
      script = document.createElement('script');
      script.src = LIB_SCRIPT;
      document.head.appendChild(script);
    }
    script.addEventListener('load', () => resolve(), { once: true });
    script.addEventListener('error', () => reject(new Error(MSG_LIB_MISSING)), { once: true });
  });
}

/** The library object, loading it the first time; a failed load is not retried. */
export function loadPdfJs() {
  const present = globalThis.pdfjsLib;
  if (!loading && present) {
    if (!present.GlobalWorkerOptions.workerSrc) present.GlobalWorkerOptions.workerSrc = pageFileUrl(WORKER_SCRIPT);
    mark('engine-loaded'); // the page's first script loaded it
    return Promise.resolve(present);
  }
  if (!loading) loading = scriptLoaded().then(loaded);
  return loading;
}

/**
 * Starts the library's worker script while the library itself still loads: the worker
 * takes as long to start as the library to load, so the two go side by side. The shared
 * worker adopts it. A worker script that fails to load is left for the library's own start.
 * `started`: one the page's first script started even earlier, taken instead.
 */
export function startPdfWorkerEarly(started = null) {
  if (worker || early) {
    started?.port.terminate();
    return;
  }
  early = started || startWorker();
  early?.ready.then(() => mark('worker-ready'));
}

/** A worker on the library's worker script, watched from its start: {port, ready, failed}. */
function startWorker() {
  if (typeof Worker !== 'function') return null;
  try {
    const port = new Worker(pageFileUrl(WORKER_SCRIPT));
    const entry = { port, failed: false };
    entry.ready = new Promise((resolve) => port.addEventListener('message', () => resolve(), { once: true }));
    port.addEventListener('error', () => { entry.failed = true; }, { once: true });
    return entry;
  } catch {
    return null;
  }
}

function adoptEarlyWorker(lib) {
  const entry = early;
  early = null;
  if (!entry) return null;
  if (entry.failed) {
    entry.port.terminate();
    return null;
  }
  return new lib.PDFWorker({ port: entry.port });
}

/**
 * The one library worker that every Document shares. Starting a worker costs far more
 * than opening a document in a running one, and tabs stay open side by side; a
 * Document's `destroy` releases its own resources in the worker, not the worker.
 */
export function sharedPdfWorker(lib) {
  if (!worker || worker.destroyed) {
    worker = adoptEarlyWorker(lib);
    if (!worker) {
      worker = new lib.PDFWorker();
      worker.promise.then(() => mark('worker-ready'), () => {});
    }
  }
  return worker;
}
