// The answers the page's first script (first-requests.js) asked the host for, each taken
// once; null when it did not ask (no host, or a page opened without that script).
const requests = () => globalThis.__lumvoFirstRequests || null;

/** The answer to load_state. */
export function takeSavedState() {
  return requests()?.savedState() ?? null;
}

/** The answer to startup_file. */
export function takeStartupFile() {
  return requests()?.startupFile() ?? null;
}

/**
 * The paths handed over before the viewer listens: a promise of a function that, called
 * once the viewer listens, gives {pending (take_pending_files' answer), handed (the paths
 * that came as events meanwhile)} and leaves later events to the viewer.
 */
export function takeHandOvers() {
  return requests()?.handOvers() ?? null;
}

/** The bytes of `path` as read_file answers them. */
export function takeEarlyRead(path) {
  return requests()?.read(path) ?? null;
}
