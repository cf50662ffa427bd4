// The keyboard map: one handler on the window, running the first keyed row of the action table
// that matches and is enabled. In a text field every key but Escape is left to the field.
import { actionForKey, runAction } from './actions.js';

function isTextField(node) {
  if (!node) return false;
  return node.tagName === 'INPUT' || node.tagName === 'TEXTAREA' || node.tagName === 'SELECT' || node.isContentEditable;
}

export function onKeyDown(e) {
  const found = actionForKey(e, { inTextField: isTextField(document.activeElement) });
  if (!found) return;
  if (found.prevent) e.preventDefault();
  runAction(found.id);
}

export function bindKeys() {
  window.addEventListener('keydown', onKeyDown);
}
