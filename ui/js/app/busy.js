// The busy tracker: every piece of work that must hold off tab switching opens its own entry
// and ends it; the pill shows while any entry is open, with the text of the newest one. An
// export that ends does not end an open that is still reading its file.
import { $, el } from './dom.js';
import { bus } from './event-bus.js';

const open = [];

function show() {
  const top = open[open.length - 1];
  const pill = $('busy');
  if (top && $('busyText')) $('busyText').textContent = top.label;
  pill?.classList.toggle('on', open.length > 0);
  bus.dispatch('busychanged', { busy: open.length > 0, label: top?.label ?? '' });
}

/**
 * Opens a busy entry; returns its token: `update(label)` changes its text, `end()` closes it
 * (a second end does nothing).
 */
export function beginBusy(label = '正在处理…') {
  const entry = { label };
  open.push(entry);
  show();
  return {
    update(text) {
      entry.label = text;
      if (open.includes(entry)) show();
    },
    end() {
      const at = open.indexOf(entry);
      if (at < 0) return;
      open.splice(at, 1);
      show();
    },
  };
}

export function isBusy() {
  return open.length > 0;
}

/** How many entries are open (diagnosis). */
export function busyCount() {
  return open.length;
}

/**
 * A cancel button on the busy pill for one running job (an export, a print): a click aborts
 * `controller`. Returns the function that removes the button.
 */
export function showBusyCancel(controller, title) {
  const button = el('button', { class: 'busy-cancel', type: 'button', text: '取消', title });
  button.addEventListener('click', () => controller.abort(), { once: true });
  $('busy')?.append(button);
  return () => button.remove();
}
