// The page's first script: it asks the host, all at once, for what boot needs (the saved
// state and the document the program was started with), starts reading that document and
// loading the engine of its kind, while the viewer's own modules are still loading. Boot
// then takes these answers instead of asking again, one command after another.
// Kept to a few small imports, so that it runs long before the viewer's module graph.
import { warmUpFor } from '../engine/warm-up.js';

const host = globalThis.HostBridge && typeof globalThis.HostBridge.invoke === 'function' ? globalThis.HostBridge : null;
const src = new URLSearchParams(globalThis.location?.search || '').get('src');

const ask = (name, args = {}) => Promise.resolve().then(() => host.invoke(name, args));
/** A promise whose failure is left to whoever takes it, never reported as unhandled. */
const quiet = (promise) => {
  promise.catch(() => {});
  return promise;
};

let savedState = null;
let startupFile = null;
const reads = new Map(); // path → the promise of its bytes, taken once

if (host) {
  savedState = quiet(ask('load_state'));
  // A page opened on one document leaves the host's documents alone.
  if (!src) {
    startupFile = quiet(ask('startup_file').then((path) => {
      if (typeof path === 'string' && path) {
        reads.set(path, quiet(ask('read_file', { path })));
        warmUpFor(path);
      }
      return path;
    }));
    host.listen?.('open-file', (payload) => warmUpFor(typeof payload === 'string' ? payload : payload?.payload));
  }
}
if (src) warmUpFor(src);

/** The answer to load_state asked for at start, taken once; null when there is none. */
export function takeSavedState() {
  const answer = savedState;
  savedState = null;
  return answer;
}

/** The answer to startup_file asked for at start, taken once; null when there is none. */
export function takeStartupFile() {
  const answer = startupFile;
  startupFile = null;
  return answer;
}

/** The bytes of `path` as read_file answered them when asked at start, taken once; null when not asked. */
export function takeEarlyRead(path) {
  const bytes = reads.get(path) ?? null;
  reads.delete(path);
  return bytes;
}
