// Fonts of the system that stand in for a document's fonts that are not embedded: asked of
// the desktop host, which finds them through the system's font configuration.

function toBytes(result) {
  if (result instanceof Uint8Array) return result;
  if (result instanceof ArrayBuffer) return new Uint8Array(result);
  if (ArrayBuffer.isView(result)) return new Uint8Array(result.buffer, result.byteOffset, result.byteLength);
  if (Array.isArray(result)) return Uint8Array.from(result);
  return undefined;
}

/**
 * The host's font for a family and the characters it must draw: { bytes, index } or
 * undefined (no host, or no font found).
 */
export async function hostSystemFont({ family, text }) {
  const bridge = globalThis.HostBridge;
  if (!bridge || typeof bridge.invoke !== 'function') return undefined;
  try {
    const bytes = toBytes(await bridge.invoke('system_font', { family, text }));
    return bytes?.length ? { bytes, index: 0 } : undefined;
  } catch (err) {
    console.warn('字体载入失败', family, String(err?.message ?? err));
    return undefined;
  }
}
