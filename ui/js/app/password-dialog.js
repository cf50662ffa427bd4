// Asking for a document's password ("输入密码"): a wrong one says so and asks again (the engine
// asks once more); 取消 or Esc answers null. The password goes to the engine and nowhere else:
// it is neither kept nor logged, and the field is emptied as the dialog ends.
import { el } from './dom.js';
import { showDialog, dialogButton } from './dialog.js';

export const MSG_WRONG_PASSWORD = '密码不正确，请重新输入';

/** The password for the document `name`, or null when the user cancels; `wrong`: the last one was wrong. */
export function askPassword({ name = '', wrong = false } = {}) {
  return showDialog({ title: '输入密码', className: 'dlg-password' }, (finish) => {
    const input = el('input', { type: 'password', class: 'dlg-input', autocomplete: 'off', spellcheck: 'false', 'aria-label': '密码' });
    const end = (value) => {
      input.value = '';
      finish(value);
    };
    const form = el('form', { class: 'dlg-form' }, [
      el('div', { text: name ? `“${name}”已加密，请输入密码打开：` : '该文档已加密，请输入密码打开：' }),
      input,
      el('div', { class: 'dlg-err', role: 'alert', text: wrong ? MSG_WRONG_PASSWORD : '' }),
    ]);
    form.addEventListener('submit', (e) => {
      e.preventDefault();
      end(input.value);
    });
    const open = dialogButton('打开', () => form.requestSubmit(), { primary: true });
    return { body: [form], buttons: [dialogButton('取消', () => end(null)), open], focus: input };
  });
}
