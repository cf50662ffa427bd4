// The bridge to the desktop host, with the fallbacks of a plain browser (no host).
import { state } from './state.js';
import { $, lastComponent } from './dom.js';
import { parsePersisted, serializePersisted } from './persist.js';
import { takeEarlyRead, takeSavedState } from './first-answers.js';

/** The host's bridge, taken once at load; null in a plain browser. */
export const host = (typeof window !== 'undefined' && window.HostBridge) || null;
const hostInvoke = host && typeof host.invoke === 'function' ? host.invoke.bind(host) : null;

const LOCAL_STATE_KEY = 'ofd-recent';
const LOCAL_THEME_KEY = 'lumvo-theme';

/** Runs a host command; rejects without a host. */
export function invoke(name, args = {}) {
  if (!hostInvoke) return Promise.reject(new Error('没有宿主程序'));
  return Promise.resolve(hostInvoke(name, args));
}

export function hasHost() {
  return !!hostInvoke;
}

export function canListen() {
  return !!(host && typeof host.listen === 'function');
}

/** Listens for a host event; resolves with the unlisten function. */
export function listen(event, handler) {
  if (!canListen()) return Promise.reject(new Error('没有宿主程序'));
  return Promise.resolve(host.listen(event, handler));
}

/** A command's byte result as a Uint8Array, whether it came as a buffer or a list of numbers. */
export function toBytes(result) {
  if (result instanceof Uint8Array) return result;
  if (result instanceof ArrayBuffer) return new Uint8Array(result);
  if (ArrayBuffer.isView(result)) return new Uint8Array(result.buffer, result.byteOffset, result.byteLength);
  if (Array.isArray(result)) return Uint8Array.from(result);
  throw new Error('读取失败：无效的数据');
}

/**
 * Reads a file: through the host (the read the first script started, when it asked for
 * this path), or fetched relative to the page without one.
 */
export async function readLocalFile(path) {
  if (hostInvoke) return toBytes(await (takeEarlyRead(path) ?? hostInvoke('read_file', { path })));
  const res = await fetch(path);
  if (!res.ok) throw new Error(`读取失败：HTTP ${res.status}`);
  return new Uint8Array(await res.arrayBuffer());
}

/**
 * Asks for a document: the native dialog's {path, name}, or null when cancelled. Without a
 * host, or when the dialog fails, the hidden file input opens and the choice arrives later.
 */
export async function pickFile() {
  if (hostInvoke) {
    try {
      const path = await hostInvoke('pick_doc', {});
      return path ? { path, name: lastComponent(path) } : null;
    } catch (err) {
      console.warn('原生对话框不可用，回退到文件选择器', err);
    }
  }
  $('fileInput')?.click();
  return null;
}

function localGet(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Reads the persisted state into `recent`, `spread`, `theme` and `railOn`. */
export async function loadState() {
  let text = null;
  try {
    text = hostInvoke ? await (takeSavedState() ?? hostInvoke('load_state', {})) : localGet(LOCAL_STATE_KEY);
  } catch {
    text = null;
  }
  const fallbackTheme = hostInvoke ? null : localGet(LOCAL_THEME_KEY);
  Object.assign(state, parsePersisted(text, fallbackTheme));
}

/** Writes the persisted state; failures are ignored. */
export function saveState() {
  const data = serializePersisted(state);
  if (hostInvoke) {
    invoke('save_state', { data }).catch(() => {});
    return;
  }
  try {
    localStorage.setItem(LOCAL_STATE_KEY, data);
  } catch {
    // ignored: the state is a convenience
  }
}
