// Appearance: the dark and light themes, following the system preference, the native
// window background behind the page, and the theme controls of the settings panel.
import { state } from './state.js';
import { $ } from './dom.js';
import { host, saveState } from './bridge.js';
import { toast } from './feedback.js';
import { THEME_RGBA } from '../app-identity.js';

export const THEME_ORDER = ['system', 'dark', 'light'];
export const THEME_LABEL = { system: '跟随系统', dark: '深色', light: '浅色' };
export const THEME_STORAGE_KEY = 'lumvo-theme';
/** The window colour behind the page: each theme's --bg, from the build's palette. */
export { THEME_RGBA } from '../app-identity.js';
const DARK_QUERY = '(prefers-color-scheme: dark)';

/** The system's dark/light preference; dark when it cannot be read. */
export function prefersDark() {
  try {
    return window.matchMedia(DARK_QUERY).matches;
  } catch {
    return true;
  }
}

export function effectiveTheme() {
  if (state.theme === 'dark' || state.theme === 'light') return state.theme;
  return state._sysDark ? 'dark' : 'light';
}

function setNativeBackground(theme) {
  try {
    const win = host?.currentWindow?.();
    if (typeof win?.setBackgroundColor !== 'function') return;
    Promise.resolve(win.setBackgroundColor(...THEME_RGBA[theme])).catch(() => {});
  } catch {
    // no window to colour, or it refuses: the page still shows the theme
  }
}

export function applyTheme(theme, { persist = false } = {}) {
  if (THEME_ORDER.includes(theme)) state.theme = theme;
  state._sysDark = prefersDark();
  const effective = effectiveTheme();
  document.documentElement.setAttribute('data-theme', effective);
  try {
    localStorage.setItem(THEME_STORAGE_KEY, state.theme);
  } catch {
    // storage unavailable: the first paint falls back, nothing else depends on it
  }
  setNativeBackground(effective);
  syncThemeUi();
  if (persist) saveState();
}

export function syncThemeUi() {
  const seg = $('segTheme');
  if (!seg) return;
  const effective = effectiveTheme();
  for (const btn of seg.querySelectorAll('.seg-btn')) {
    btn.setAttribute('aria-pressed', btn.dataset.themeVal === state.theme ? 'true' : 'false');
  }
  const note = $('themeNote');
  if (note) {
    note.className = 'set-note';
    note.textContent = state.theme === 'system'
      ? `跟随系统：当前系统为${state._sysDark ? '深色' : '浅色'}，界面显示为${THEME_LABEL[effective]}`
      : '';
  }
  document.querySelector('meta[name="color-scheme"]')?.setAttribute('content', effective);
}

export function watchSystemTheme() {
  let query;
  try {
    query = window.matchMedia(DARK_QUERY);
  } catch {
    return;
  }
  const onChange = () => {
    state._sysDark = query.matches;
    if (state.theme === 'system') applyTheme('system');
    else syncThemeUi();
  };
  if (typeof query.addEventListener === 'function') query.addEventListener('change', onChange);
  else if (typeof query.addListener === 'function') query.addListener(onChange);
}

/** The user's pick: applied, saved, and confirmed with a toast (also when it is unchanged). */
export function setTheme(theme) {
  if (!THEME_ORDER.includes(theme)) return;
  applyTheme(theme, { persist: true });
  toast(`外观：${THEME_LABEL[theme]}`, 'ok', 1500);
}
