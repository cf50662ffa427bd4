// The persisted viewer state as text: reading it leniently and writing it with a fixed key order.

export const THEMES = ['system', 'dark', 'light'];
export const RECENT_MAX = 10;
/** Documents whose place (page and zoom) is remembered, the most recently read first. */
export const PLACES_MAX = 100;
const PLACE_MODES = ['fitWidth', 'fitPage', 'custom'];
const ZOOM_RANGE = [0.1, 6];

/** Default persisted fields. */
export function persistedDefaults() {
  return { recent: [], spread: false, theme: 'system', railOn: true, places: [] };
}

/** A place as read from the text: { path, page, zoom, mode }, or null when it is not one. */
export function readPlace(value) {
  if (!value || typeof value !== 'object' || typeof value.path !== 'string' || !value.path) return null;
  const page = Number.isInteger(value.page) && value.page >= 0 ? value.page : 0;
  const mode = PLACE_MODES.includes(value.mode) ? value.mode : 'fitWidth';
  const zoom = Number.isFinite(value.zoom) ? Math.min(ZOOM_RANGE[1], Math.max(ZOOM_RANGE[0], value.zoom)) : 1;
  return { path: value.path, page, zoom, mode };
}

/** `places` with `place` in front, the path's older place removed, at most PLACES_MAX entries. */
export function withPlace(places, place) {
  const read = readPlace(place);
  if (!read) return places;
  return [read, ...places.filter((p) => p.path !== read.path)].slice(0, PLACES_MAX);
}

/**
 * Reads the persisted text. `fallbackTheme` stands in for a missing "theme" key.
 * Anything unreadable yields the defaults.
 */
export function parsePersisted(text, fallbackTheme = null) {
  const out = persistedDefaults();
  let obj;
  try {
    obj = JSON.parse(text);
  } catch {
    return out;
  }
  if (!obj || typeof obj !== 'object' || Array.isArray(obj)) return out;
  if (Array.isArray(obj.recent)) out.recent = obj.recent.filter((p) => typeof p === 'string');
  out.spread = !!obj.spread;
  const theme = 'theme' in obj ? obj.theme : fallbackTheme;
  if (THEMES.includes(theme)) out.theme = theme;
  out.railOn = 'railOn' in obj ? !!obj.railOn : true;
  if (Array.isArray(obj.places)) {
    const seen = new Set();
    for (const place of obj.places.map(readPlace)) {
      if (!place || seen.has(place.path) || out.places.length >= PLACES_MAX) continue;
      seen.add(place.path);
      out.places.push(place);
    }
  }
  return out;
}

/** The persisted text for the given state: keys "recent", "spread", "theme", "railOn", "places". */
export function serializePersisted({ recent, spread, theme, railOn, places }) {
  return JSON.stringify({
    recent: (recent || []).slice(0, RECENT_MAX),
    spread: !!spread,
    theme,
    railOn: !!railOn,
    places: (places || []).slice(0, PLACES_MAX).map(({ path, page, zoom, mode }) => ({ path, page, zoom, mode })),
  });
}

/** `recent` with `path` in front, its other occurrences removed, at most 10 entries. */
export function withRecent(recent, path) {
  if (!path) return recent;
  return [path, ...recent.filter((p) => p !== path)].slice(0, RECENT_MAX);
}
