// The pixel size image files declare in their headers, read before anything decodes them,
// and the pixel budget that keeps a few kilobytes from asking for gigabytes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { admitPixels, declaredImageSize } from '../../ui/js/ofd/image-size.js';
import { LIMITS } from '../../ui/js/limits.js';
import { declaredPng, tinyPng } from '../support/ofd-fixture.mjs';

const le16 = (v) => [v & 0xff, v >> 8];
const le32 = (v) => [v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, (v >>> 24) & 0xff];
const ascii = (t) => [...t].map((c) => c.charCodeAt(0));
const bytes = (...parts) => Uint8Array.from(parts.flat());

// JPEG: start of image, an APP0 segment to step over, then a baseline frame header.
const jpeg = (w, h) => bytes([0xff, 0xd8, 0xff, 0xe0, 0, 6, 1, 2, 3, 4], [0xff, 0xc0, 0, 11, 8, h >> 8, h & 0xff, w >> 8, w & 0xff, 3, 1, 0x11, 0]);
const bmp = (w, h) => bytes(ascii('BM'), le32(0), le32(0), le32(54), le32(40), le32(w), le32(-h), le16(1), le16(24));
const webp = (kind, payload) => bytes(ascii('RIFF'), le32(30), ascii('WEBP'), ascii(kind), le32(10), payload, new Array(10).fill(0));

test('the declared size is read from each format the web view decodes', () => {
  const vp8lBits = (3000 - 1) | ((2000 - 1) << 14);
  const cases = [
    ['PNG', tinyPng(), [1, 1]],
    ['PNG bomb', declaredPng(60000, 60000), [60000, 60000]],
    ['JPEG', jpeg(4961, 7016), [4961, 7016]],
    ['GIF', bytes(ascii('GIF89a'), le16(640), le16(480), [0, 0, 0]), [640, 480]],
    ['BMP', bmp(30000, 20000), [30000, 20000]],
    ['BMP, core header', bytes(ascii('BM'), le32(0), le32(0), le32(26), le32(12), le16(800), le16(600), le16(1), le16(24)), [800, 600]],
    ['WebP extended', webp('VP8X', [0, 0, 0, 0, ...le32(65535).slice(0, 3), ...le32(99).slice(0, 3)]), [65536, 100]],
    ['WebP lossless', webp('VP8L', [0x2f, ...le32(vp8lBits)]), [3000, 2000]],
    ['WebP lossy', webp('VP8 ', [0, 0, 0, 0x9d, 0x01, 0x2a, ...le16(1024), ...le16(768)]), [1024, 768]],
  ];
  for (const [name, data, [width, height]] of cases) {
    const size = declaredImageSize(data);
    assert.deepEqual([size.width, size.height], [width, height], name);
  }
});

test('unknown formats and headers cut short declare nothing', () => {
  for (const data of [bytes(ascii('hello world, not a picture')), tinyPng().subarray(0, 20), jpeg(10, 10).subarray(0, 14), bytes([0xff, 0xd8, 0xff, 0xda, 0, 2])]) {
    assert.equal(declaredImageSize(data), undefined);
  }
});

test('the pixel budget admits a 600 dpi A3 scan and refuses the 60000 × 60000 bomb', () => {
  assert.doesNotThrow(() => admitPixels(7016, 9921));
  assert.throws(() => admitPixels(60000, 60000), (err) => err.oversized === true && /60000 × 60000/.test(err.message));
  assert.throws(() => admitPixels(LIMITS.imagePixels + 1, 1), (err) => err.oversized === true);
});
