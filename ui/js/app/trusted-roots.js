// The settings' trusted root certificates for signature checks: listed, added from a PEM or
// DER file (the host's file dialog) and removed. Needs the desktop program.
import { userMessage } from '../error-text.js';
import { $, el } from './dom.js';
import { hasHost, invoke } from './bridge.js';
import { toast } from './feedback.js';
import { buildSignaturePanel, isSignaturePanelOpen } from './signature-panel.js';

function afterChange(message) {
  if (message) toast(message, 'ok');
  renderRoots();
  if (isSignaturePanelOpen()) buildSignaturePanel();
}

function rootRow(root) {
  const remove = el('button', { class: 'btn root-remove', text: '删除', title: '不再信任这个根证书' });
  remove.addEventListener('click', () => invoke('remove_trusted_root', { id: root.id }).then(afterChange, (e) => toast(userMessage(e), 'err')));
  return el('div', { class: 'root-row' }, [
    el('div', { class: 'root-text' }, [el('b', { text: root.subject, title: root.subject }), el('div', { class: 'set-hint', text: `有效期至 ${root.notAfter}` })]),
    remove,
  ]);
}

export async function renderRoots() {
  const box = $('rootList');
  if (!box) return;
  if (!hasHost()) {
    box.replaceChildren(el('div', { class: 'set-hint', text: '受信任的根证书需要在桌面程序中设置。' }));
    return;
  }
  try {
    const roots = await invoke('trusted_roots');
    box.replaceChildren(...(roots.length ? roots.map(rootRow) : [el('div', { class: 'set-hint', text: '未设置受信任的根证书：签名检查不验证证书链。' })]));
  } catch (err) {
    box.replaceChildren(el('div', { class: 'set-hint', text: `无法读取根证书：${userMessage(err)}` }));
  }
}

/** Adds the section to the settings panel. */
export function initTrustedRootsSettings() {
  const body = $('settings')?.querySelector('.set-body');
  if (!body || $('rootList')) return;
  const add = el('button', { id: 'btnAddRoot', class: 'btn', text: '添加根证书…', title: '选择 PEM 或 DER 格式的根证书文件' });
  add.addEventListener('click', () => invoke('add_trusted_root').then(afterChange, (e) => toast(userMessage(e), 'err')));
  if (!hasHost()) add.disabled = true;
  const section = el('section', { class: 'set-sec', id: 'secRoots' }, [
    el('div', { class: 'set-sec-title', text: '签名验证' }),
    el('div', { class: 'set-hint', text: '签名检查用这些根证书验证证书链。' }),
    el('div', { id: 'rootList' }),
    add,
  ]);
  const about = [...body.querySelectorAll('.set-sec')].pop();
  body.insertBefore(el('hr', { class: 'set-rule' }), about);
  body.insertBefore(section, about.previousElementSibling);
  $('btnSettings')?.addEventListener('click', renderRoots);
}
