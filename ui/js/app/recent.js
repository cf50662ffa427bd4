// The recent list: newest first, persisted, shown on the empty card.
import { state } from './state.js';
import { $, el, lastComponent, dirOf } from './dom.js';
import { hasHost, invoke, saveState } from './bridge.js';
import { withRecent } from './persist.js';
import { openByPath } from './opening.js';

/** A document that opened: first in the recent list, and in the desktop's recent files. */
export function pushRecent(path) {
  if (!path) return;
  state.recent = withRecent(state.recent, path);
  saveState();
  renderRecent();
  if (hasHost()) invoke('note_recent', { path }).catch((err) => console.info('最近文件', err));
}

export function renderRecent() {
  const list = $('recentList');
  list.replaceChildren();
  if (state.recent.length === 0) {
    list.append(el('div', { class: 'recent-empty', text: '还没有最近打开的文件' }));
    return;
  }
  for (const path of state.recent) {
    const item = el('button', { class: 'recent-item', data: { tip: path } }, [
      el('div', { class: 'ri-name', text: lastComponent(path) }),
      el('div', { class: 'ri-dir', text: dirOf(path) }),
    ]);
    item.addEventListener('click', () => openByPath(path));
    list.append(item);
  }
}
