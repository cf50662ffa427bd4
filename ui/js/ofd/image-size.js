// The pixel size an image file declares in its header (PNG, JPEG, GIF, BMP, WebP), read
// before the image is decoded: a decoder allocates by that size, so a file of a few
// kilobytes may ask for gigabytes. Undefined for a format not known here or a header cut short.

import { LIMITS } from '../limits.js';

const u16be = (b, at) => (b[at] << 8) | b[at + 1];
const u16le = (b, at) => b[at] | (b[at + 1] << 8);
const u24le = (b, at) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
const u32be = (b, at) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
const u32le = (b, at) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;
const i32le = (b, at) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24);
const startsWith = (b, text, at = 0) => [...text].every((c, i) => b[at + i] === c.charCodeAt(0));

function pngSize(b) {
  if (b.length < 24 || !startsWith(b, '\x89PNG\r\n\x1a\n') || !startsWith(b, 'IHDR', 12)) return undefined;
  return { width: u32be(b, 16), height: u32be(b, 20) };
}

// Start-of-frame markers: C0–CF but for C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning).
const isFrame = (m) => m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc;

/** { width, height, components } of a JPEG's frame header, else undefined. */
export function jpegInfo(b) {
  if (b.length < 4 || b[0] !== 0xff || b[1] !== 0xd8) return undefined;
  let at = 2;
  while (at + 9 < b.length) {
    if (b[at] !== 0xff) return undefined;
    const marker = b[at + 1];
    if (marker === 0xff) { at += 1; continue; }
    if (isFrame(marker)) return { width: u16be(b, at + 7), height: u16be(b, at + 5), components: b[at + 9] };
    if (marker === 0xd9 || marker === 0xda) return undefined; // end of image, start of scan
    at += 2 + u16be(b, at + 2);
  }
  return undefined;
}

function gifSize(b) {
  if (b.length < 10 || !(startsWith(b, 'GIF87a') || startsWith(b, 'GIF89a'))) return undefined;
  return { width: u16le(b, 6), height: u16le(b, 8) };
}

function bmpSize(b) {
  if (b.length < 26 || !startsWith(b, 'BM')) return undefined;
  if (u32le(b, 14) === 12) return { width: u16le(b, 18), height: u16le(b, 20) }; // the old 12-byte header
  return { width: Math.abs(i32le(b, 18)), height: Math.abs(i32le(b, 22)) };
}

function webpSize(b) {
  if (b.length < 30 || !startsWith(b, 'RIFF') || !startsWith(b, 'WEBP', 8)) return undefined;
  if (startsWith(b, 'VP8X', 12)) return { width: u24le(b, 24) + 1, height: u24le(b, 27) + 1 };
  if (startsWith(b, 'VP8L', 12)) {
    const bits = b[21] | (b[22] << 8) | (b[23] << 16) | (b[24] << 24);
    return { width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
  }
  if (startsWith(b, 'VP8 ', 12)) return { width: u16le(b, 26) & 0x3fff, height: u16le(b, 28) & 0x3fff };
  return undefined;
}

/** { width, height } that the image's header declares, or undefined. */
export function declaredImageSize(bytes) {
  const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  return pngSize(b) ?? jpegInfo(b) ?? gifSize(b) ?? bmpSize(b) ?? webpSize(b);
}

/** Fails, with an error marked `oversized`, when an image of width × height pixels passes the budget. */
export function admitPixels(width, height) {
  if (width * height <= LIMITS.imagePixels) return;
  throw Object.assign(new Error(`图像有 ${width} × ${height} 像素，超过 ${LIMITS.imagePixels} 像素的上限`), { oversized: true });
}
