// Which engine opens a file: the magic bytes decide, the name is the fallback.

/** "pdf", "ofd" or null. */
export function detectKind(bytes, name) {
  if (bytes && bytes.length >= 5) {
    if (bytes[0] === 0x25 && bytes[1] === 0x50 && bytes[2] === 0x44 && bytes[3] === 0x46) return 'pdf';
    if (bytes[0] === 0x50 && bytes[1] === 0x4b) return 'ofd';
  }
  const lower = String(name ?? '').toLowerCase();
  if (lower.endsWith('.pdf')) return 'pdf';
  if (lower.endsWith('.ofd')) return 'ofd';
  return null;
}

/** The name without a final ".ofd" or ".pdf" (any letter case). */
export function baseName(name) {
  return String(name ?? '').replace(/\.(ofd|pdf)$/i, '');
}
