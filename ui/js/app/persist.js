// The persisted viewer state as text: reading it leniently and writing it with a fixed key order.

export const THEMES = ['system', 'dark', 'light'];
export const RECENT_MAX = 10;

/** Default persisted fields. */
export function persistedDefaults() {
  return { recent: [], spread: false, theme: 'system', railOn: true };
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
  return out;
}

/** The persisted text for the given state: keys "recent", "spread", "theme", "railOn". */
export function serializePersisted({ recent, spread, theme, railOn }) {
  return JSON.stringify({
    recent: (recent || []).slice(0, RECENT_MAX),
    spread: !!spread,
    theme,
    railOn: !!railOn,
  });
}

/** `recent` with `path` in front, its other occurrences removed, at most 10 entries. */
export function withRecent(recent, path) {
  if (!path) return recent;
  return [path, ...recent.filter((p) => p !== path)].slice(0, RECENT_MAX);
}
