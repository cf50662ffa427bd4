// A small cache of promised values for the exports: at most `limit` entries, the least
// recently used going first; a promise that rejects is forgotten, so the next call tries again.

/** The value of `key` in `map`, made by `make()` (a promise) when absent. */
export function remembered(map, limit, key, make) {
  let value = map.get(key);
  if (value) map.delete(key); // re-inserted below as the most recent
  else value = Promise.resolve(make());
  map.set(key, value);
  value.catch(() => map.delete(key));
  while (map.size > limit) map.delete(map.keys().next().value);
  return value;
}
