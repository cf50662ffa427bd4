// The folded text of searched pages, kept for the next query: one store for every open
// document, bounded by the bytes its strings take, the least recently used out first.
// A search never pushes out what it has read itself: in a document larger than the store
// the pages it read first stay, and a next query from the same page reads those first.
export const STORE_BYTES = 16 * 1024 * 1024;

let owners = 0;

/** A store of at most `budget` bytes of text. */
export function createTextStore(budget = STORE_BYTES) {
  const entries = new Map(); // key → { text, bytes, by }, least recently used first
  let used = 0;

  const remove = (key, entry) => {
    entries.delete(key);
    used -= entry.bytes;
  };

  return {
    /** A key space of its own for one document's search. */
    owner: () => `${++owners}:`,
    /** The text kept under `key`, now the most recently used (by the search `by`), or null. */
    get(key, by) {
      const entry = entries.get(key);
      if (!entry) return null;
      entries.delete(key);
      entry.by = by;
      entries.set(key, entry);
      return entry.text;
    },
    /** Keeps `text` ({ text, bytes }) for the search `by`, if room can be made; whether it is kept. */
    put(key, { text, bytes }, by) {
      const old = entries.get(key);
      if (old) remove(key, old);
      for (const [k, entry] of entries) {
        if (used + bytes <= budget || entry.by === by) break;
        remove(k, entry);
      }
      if (used + bytes > budget) return false;
      entries.set(key, { text, bytes, by });
      used += bytes;
      return true;
    },
    /** Forgets every text whose key starts with `prefix` (a closed document's). */
    forget(prefix) {
      for (const [k, entry] of entries) if (k.startsWith(prefix)) remove(k, entry);
    },
    bytes: () => used,
  };
}

/** The store of the page. */
export const searchTexts = createTextStore();
