// The two feedback channels: toasts and the busy pill (whose visibility is the busy flag).
import { $, el } from './dom.js';
import { beginBusy, isBusy } from './busy.js';

/** Shows a toast; kind is "info", "ok" or "err". */
export function toast(message, kind = 'info', ms = 3200) {
  const box = $('toasts');
  if (!box) return null;
  const item = el('div', { class: `toast ${kind}`, text: String(message) });
  box.append(item);
  setTimeout(() => {
    item.classList.add('out');
    setTimeout(() => item.remove(), 260);
  }, ms);
  return item;
}

let legacyBusy = null;

/**
 * The busy pill for code that shows and hides it by hand (exports): one entry of the busy
 * tracker of its own, so hiding it never ends another piece of work's entry.
 */
export function setBusy(on, text) {
  if (on) {
    if (legacyBusy) legacyBusy.update(text ?? '正在处理…');
    else legacyBusy = beginBusy(text ?? '正在处理…');
  } else {
    legacyBusy?.end();
    legacyBusy = null;
  }
}

export { isBusy };
