// Start-up trace marks on the page side, joined to the host's own start-up traces: each
// mark is a performance mark of the page and, when the host traces its start-up
// (LUMVO_TRACE_STARTUP), a line of the host's timeline at the moment the page reached it.

/** The marks of one start-up, in the order they are expected. */
export const TRACE_MARKS = Object.freeze([
  'engine-loaded',
  'worker-ready',
  'document-parsed',
  'first-page-drawn',
  'first-thumbnail-drawn',
]);

const PAGE = {};
const reached = new WeakMap();

/**
 * Records that a named moment was reached, the first time only. With a `subject` (a
 * document, say) the mark is taken the first time for that subject: a document handed to
 * the running window gets its own 'first-page-drawn'.
 */
export function mark(name, subject = PAGE) {
  let names = reached.get(subject);
  if (!names) reached.set(subject, (names = new Set()));
  if (names.has(name)) return;
  names.add(name);
  const entry = globalThis.performance?.mark?.(name);
  const at = (performance.timeOrigin || 0) + (entry ? entry.startTime : performance.now());
  const report = globalThis.__lumvoTrace;
  if (typeof report === 'function') report(name, at);
}
