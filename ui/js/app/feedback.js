// The two feedback channels: toasts and the busy pill (whose visibility is the busy flag).
import { $, el } from './dom.js';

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

/** Shows or hides the busy pill; a given text replaces the pill's text. */
export function setBusy(on, text) {
  const pill = $('busy');
  if (!pill) return;
  if (text != null) $('busyText').textContent = text;
  pill.classList.toggle('on', !!on);
}

export function isBusy() {
  return !!$('busy')?.classList.contains('on');
}
