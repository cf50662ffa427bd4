// The page's own modal dialogs (a <dialog> in the page's style, never the browser's prompts):
// a title, a body and a row of buttons. Esc and the buttons end a dialog; it is taken out of
// the page when it ends.
import { el } from './dom.js';

/**
 * Shows a modal dialog; resolves with the value `finish(value)` was called with, or with
 * `cancelValue` when Esc ends it. `build(finish)` makes its body and buttons:
 * { body: Node[], buttons: Node[], focus?: Element }.
 */
export function showDialog({ title, className = '', cancelValue = null }, build) {
  return new Promise((resolve) => {
    const dialog = el('dialog', { class: `dlg ${className}`.trim(), 'aria-label': title });
    let ended = false;
    const finish = (value) => {
      if (ended) return;
      ended = true;
      dialog.close();
      dialog.remove();
      resolve(value);
    };
    const { body, buttons, focus } = build(finish);
    dialog.append(
      el('div', { class: 'dlg-head', text: title }),
      el('div', { class: 'dlg-body' }, body),
      el('div', { class: 'dlg-foot' }, buttons),
    );
    dialog.addEventListener('cancel', (e) => {
      e.preventDefault();
      finish(cancelValue);
    });
    // the page's own keys wait while a dialog is up
    dialog.addEventListener('keydown', (e) => e.stopPropagation());
    document.body.append(dialog);
    dialog.showModal();
    (focus ?? dialog.querySelector('.dlg-foot .btn.primary'))?.focus();
  });
}

/** A button of a dialog's row. */
export function dialogButton(text, onClick, { primary = false, type = 'button' } = {}) {
  const button = el('button', { class: primary ? 'btn primary' : 'btn', type, text });
  if (onClick) button.addEventListener('click', onClick);
  return button;
}
