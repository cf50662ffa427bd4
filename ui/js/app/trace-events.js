// With the host's start-up tracing on (LUMVO_TRACE_STARTUP), every page and thumbnail drawn
// is told to the host as a trace line ("page-drawn:<name>:<index>", "thumbnail-drawn:…"), so
// tests of the real program can wait for a drawing instead of waiting a fixed time.
import { bus } from './event-bus.js';

export function forwardDrawingTraces() {
  const trace = typeof window !== 'undefined' ? window.__lumvoTrace : null;
  if (typeof trace !== 'function') return;
  const tell = (kind) => ({ viewer, index }) => trace(`${kind}:${encodeURIComponent(viewer.name)}:${index}`);
  bus.on('pagerendered', tell('page-drawn'));
  bus.on('thumbnailrendered', tell('thumbnail-drawn'));
}
