// Fonts of the system that stand in for a document's fonts that are not embedded: the
// desktop host finds one through the system's font configuration and names its file,
// which is read once per export.

function toBytes(result) {
  if (result instanceof Uint8Array) return result;
  if (result instanceof ArrayBuffer) return new Uint8Array(result);
  if (ArrayBuffer.isView(result)) return new Uint8Array(result.buffer, result.byteOffset, result.byteLength);
  if (Array.isArray(result)) return Uint8Array.from(result);
  return undefined;
}

/**
 * A provider of stand-in fonts through the host: ({family, text}) → { bytes, index, id }
 * or undefined (no host, or no font found). Files are read once per provider.
 */
export function hostSystemFonts() {
  const files = new Map();
  return async ({ family, text }) => {
    const bridge = globalThis.HostBridge;
    if (!bridge || typeof bridge.invoke !== 'function') return undefined;
    try {
      const found = await bridge.invoke('system_font', { family, text });
      if (!found?.path) return undefined;
      if (!files.has(found.path)) files.set(found.path, bridge.invoke('read_file', { path: found.path }).then(toBytes));
      const bytes = await files.get(found.path);
      const index = Number(found.index) || 0;
      return bytes?.length ? { bytes, index, id: `${found.path}#${index}` } : undefined;
    } catch (err) {
      console.warn('字体载入失败', family, String(err?.message ?? err));
      return undefined;
    }
  };
}
