// Appearance: dark, light or follow the system; the native window background.
// (owner: tabs/input — to be written)
export function prefersDark() { return true; }
export function effectiveTheme() { return 'dark'; }
export function applyTheme(_theme, _opts = {}) {}
export function syncThemeUi() {}
export function watchSystemTheme() {}
export function setTheme(_theme) {}
