// Fonts of the system that stand in for a document's fonts that are not embedded: the
// desktop host finds one through the system's font configuration and names its file.
// The answers and the files are kept for the session, so the next export (or the next file
// of a conversion) neither asks again nor reads a CJK font of 20 MB again; the files kept
// are the few most recently used.
import { remembered } from '../../recent-cache.js';

const ANSWERS_KEPT = 512;
const FILES_KEPT = 4;
const answers = new Map();
const files = new Map();

function toBytes(result) {
  if (result instanceof Uint8Array) return result;
  if (result instanceof ArrayBuffer) return new Uint8Array(result);
  if (ArrayBuffer.isView(result)) return new Uint8Array(result.buffer, result.byteOffset, result.byteLength);
  if (Array.isArray(result)) return Uint8Array.from(result);
  return undefined;
}

/**
 * A provider of stand-in fonts through the host: ({family, text}) → { bytes, index, id }
 * or undefined (no host, or no font found).
 */
export function hostSystemFonts() {
  return async ({ family, text }) => {
    const bridge = globalThis.HostBridge;
    if (!bridge || typeof bridge.invoke !== 'function') return undefined;
    try {
      const found = await remembered(answers, ANSWERS_KEPT, `${family}\n${text}`, () => bridge.invoke('system_font', { family, text }));
      if (!found?.path) return undefined;
      const bytes = await remembered(files, FILES_KEPT, found.path, () => bridge.invoke('read_file', { path: found.path }).then(toBytes));
      const index = Number(found.index) || 0;
      return bytes?.length ? { bytes, index, id: `${found.path}#${index}` } : undefined;
    } catch (err) {
      console.warn('字体载入失败', family, String(err?.message ?? err));
      return undefined;
    }
  };
}
