// Reading the binary PPM screenshots of the end-to-end tests.
import assert from 'node:assert/strict';

/** Reads a binary PPM (P6, 8 or 16 bits per sample) into { w, h, rgb } with 8-bit samples. */
export function readPpm(bytes) {
  let pos = 0;
  const token = () => {
    while (/\s/.test(String.fromCharCode(bytes[pos])) || bytes[pos] === 0x23) {
      if (bytes[pos] === 0x23) while (bytes[pos] !== 0x0a) pos++;
      pos++;
    }
    const start = pos;
    while (!/\s/.test(String.fromCharCode(bytes[pos]))) pos++;
    return String.fromCharCode(...bytes.subarray(start, pos));
  };
  assert.equal(token(), 'P6');
  const w = Number(token());
  const h = Number(token());
  const max = Number(token());
  const data = bytes.subarray(pos + 1);
  if (max < 256) return { w, h, rgb: data.subarray(0, w * h * 3) };
  const rgb = new Uint8Array(w * h * 3);
  for (let i = 0; i < rgb.length; i++) rgb[i] = Math.round((((data[2 * i] << 8) | data[2 * i + 1]) / max) * 255);
  return { w, h, rgb };
}
