// PNG data read into a PDF image as it stands: which files qualify, and the stream made of
// all their IDAT chunks in order.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deflateSync } from 'node:zlib';
import { pngPicture } from '../../ui/js/exporter/png-picture.js';
import { crc32 } from '../../ui/js/exporter/crc32.js';

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  Buffer.from(data).copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

/** A PNG of w × h with the given header fields, its zlib data split over `parts` IDAT chunks. */
function png({ w = 5, h = 3, depth = 8, colour = 2, interlace = 0, parts = 1 } = {}) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr.set([depth, colour, 0, 0, interlace], 8);
  const data = deflateSync(Buffer.alloc(h * (1 + w * 3), 0x7f));
  const size = Math.ceil(data.length / parts);
  const idats = Array.from({ length: parts }, (_, k) => chunk('IDAT', data.subarray(k * size, (k + 1) * size)));
  const file = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('sRGB', [0]), ...idats, chunk('IEND', [])]);
  return { file: new Uint8Array(file), data };
}

test('RGB and grey 8-bit PNGs go as Flate with PNG predictors, every IDAT chunk in order', () => {
  for (const [colour, space, colours] of [[2, '/DeviceRGB', 3], [0, '/DeviceGray', 1]]) {
    const { file, data } = png({ w: 7, h: 4, colour, parts: 3 });
    const picture = pngPicture(file);
    assert.equal(picture.dict, `/Width 7 /Height 4 /ColorSpace ${space} /BitsPerComponent 8 /Filter /FlateDecode`
      + ` /DecodeParms << /Predictor 15 /Colors ${colours} /BitsPerComponent 8 /Columns 7 >>`);
    assert.equal(picture.pieces.length, 3);
    assert.ok(Buffer.concat(picture.pieces).equals(data));
  }
});

test('what PDF cannot read as it stands is refused', () => {
  const cut = png().file;
  const cases = {
    'with alpha': png({ colour: 6 }).file,
    'grey with alpha': png({ colour: 4 }).file,
    palette: png({ colour: 3 }).file,
    '16 bits': png({ depth: 16 }).file,
    interlaced: png({ interlace: 1 }).file,
    'not a PNG': new TextEncoder().encode('GIF89a and then some more bytes of no use'),
    'cut inside a chunk': cut.subarray(0, cut.length - 20),
    'no image data': cut.subarray(0, 33),
  };
  for (const [what, bytes] of Object.entries(cases)) assert.equal(pngPicture(bytes), null, what);
});
