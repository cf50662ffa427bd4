// The progress of preparing a print: "正在准备打印 {i}/{n}" with a cancel button.
import { progressText } from './plan.js';

/** Shows the progress box; `onCancel` runs when the user cancels. Returns {update, close}. */
export function showPrintProgress(onCancel) {
  document.getElementById('printProgress')?.remove();
  const box = document.createElement('div');
  box.id = 'printProgress';
  box.setAttribute('role', 'status');
  const text = document.createElement('span');
  text.className = 'print-progress-text';
  text.textContent = '正在准备打印…';
  const cancel = document.createElement('button');
  cancel.type = 'button';
  cancel.className = 'btn';
  cancel.textContent = '取消';
  cancel.addEventListener('click', () => {
    cancel.disabled = true;
    onCancel();
  });
  box.append(text, cancel);
  document.body.append(box);
  return {
    update: (done, total) => { text.textContent = progressText(done, total); },
    close: () => box.remove(),
  };
}
