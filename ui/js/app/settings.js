// The settings panel: the theme choice, the .ofd association switch and the about block.
import { userMessage } from '../error-text.js';
import { $ } from './dom.js';
import { hasHost, invoke } from './bridge.js';
import { toast } from './feedback.js';
import { setTheme } from './theme.js';

export function isSettingsOpen() {
  return !!$('settings')?.classList.contains('on');
}

export function openSettings() {
  const mask = $('settingsMask');
  const panel = $('settings');
  if (!mask || !panel) return;
  mask.classList.add('on');
  panel.classList.add('on');
  refreshAssocUi();
  fillAbout();
}

export function closeSettings() {
  $('settingsMask')?.classList.remove('on');
  $('settings')?.classList.remove('on');
}

function setNote(text, tone = '') {
  const note = $('assocNote');
  if (!note) return;
  note.className = tone ? `set-note ${tone}` : 'set-note';
  note.textContent = text;
}

const errorText = userMessage;

export async function refreshAssocUi() {
  const sw = $('swAssoc');
  if (!sw) return;
  if (!hasHost()) {
    sw.setAttribute('aria-checked', 'false');
    sw.classList.add('busy');
    setNote('文件关联仅在桌面程序中生效', 'err');
    if ($('rowAssoc')) $('rowAssoc').style.opacity = '.55';
    return;
  }
  try {
    const marker = await invoke('assoc_status');
    const on = typeof marker === 'string' && marker.length > 0;
    sw.setAttribute('aria-checked', on ? 'true' : 'false');
    setNote(on ? '当前已关联：双击 .ofd 文件将用 Lumvo 打开' : '');
  } catch {
    setNote('读取关联状态失败', 'err');
  }
}

export async function toggleAssoc() {
  const sw = $('swAssoc');
  if (!sw || !hasHost() || sw.classList.contains('busy')) return; // one change at a time
  const target = sw.getAttribute('aria-checked') !== 'true';
  sw.classList.add('busy');
  setNote(target ? '正在写入文件关联…' : '正在取消关联…');
  try {
    const message = await invoke('assoc_set', { enable: target });
    sw.setAttribute('aria-checked', target ? 'true' : 'false');
    setNote((typeof message === 'string' && message) || (target ? '已关联' : '已取消关联'), 'ok');
    toast(target ? '已关联 .ofd 文件' : '已取消 .ofd 关联', 'ok');
  } catch (err) {
    setNote(`操作失败：${errorText(err)}`, 'err');
    toast(`关联设置失败：${errorText(err)}`, 'err', 5000);
  } finally {
    sw.classList.remove('busy');
  }
}

export async function fillAbout() {
  const version = /v[0-9][0-9.]*/.exec(document.title || '');
  if (version && $('setVer')) $('setVer').textContent = version[0];
  if (!hasHost()) return;
  await Promise.all([
    showHostFolder('app_dir', (dir) => { $('setExePath').textContent = dir; }),
    showHostFolder('data_dir', (dir) => { $('setDataDir').textContent = `配置存放于 ${dir}`; }),
  ]);
}

/** Shows a folder the host names; the text in place stays when it names none. */
async function showHostFolder(command, show) {
  try {
    const dir = await invoke(command);
    if (dir) show(String(dir));
  } catch {
    // the text in place stays
  }
}

/** Moves the focus among the theme buttons with the arrow keys, picking each one reached. */
function onThemeKey(e) {
  if (e.key !== 'ArrowRight' && e.key !== 'ArrowLeft') return;
  const buttons = [...$('segTheme').querySelectorAll('.seg-btn')];
  const at = buttons.indexOf(document.activeElement);
  if (at < 0) return;
  e.preventDefault();
  const n = buttons.length;
  const next = buttons[(at + (e.key === 'ArrowRight' ? 1 : -1) + n) % n];
  next.focus();
  setTheme(next.dataset.themeVal);
}

/** Binds the panel's controls: close, mask, theme buttons, the association row and switch. */
export function bindSettings() {
  $('btnSettings')?.addEventListener('click', openSettings);
  $('btnSetClose')?.addEventListener('click', closeSettings);
  $('settingsMask')?.addEventListener('click', closeSettings);
  const seg = $('segTheme');
  seg?.querySelectorAll('.seg-btn').forEach((btn) => {
    btn.addEventListener('click', () => setTheme(btn.dataset.themeVal));
  });
  seg?.addEventListener('keydown', onThemeKey);
  const sw = $('swAssoc');
  sw?.addEventListener('click', (e) => {
    e.preventDefault();
    e.stopPropagation();
    toggleAssoc();
  });
  sw?.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' && e.key !== ' ') return;
    e.preventDefault();
    toggleAssoc();
  });
  $('rowAssoc')?.addEventListener('click', (e) => {
    if (sw && sw.contains(e.target)) return;
    toggleAssoc();
  });
}
