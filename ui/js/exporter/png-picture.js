// A PNG file's compressed pixels as a PDF image, without decoding them: PDF's Flate filter
// with the PNG predictors reads the concatenated IDAT data as it stands. This holds for
// 8-bit grey or RGB images that are not interlaced, which is what the canvas encoder gives
// for an opaque canvas; PNG encodes a page several times faster than JPEG does.

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const COLOUR_SPACES = { 0: ['/DeviceGray', 1], 2: ['/DeviceRGB', 3] };

const u32 = (b, at) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
const typeAt = (b, at) => String.fromCharCode(b[at], b[at + 1], b[at + 2], b[at + 3]);

/**
 * The image `{width, height, dict, pieces}` of a PNG file (`dict` being the image
 * dictionary's entries but /Length, `pieces` the stream's bytes), or null when the file is
 * not one that PDF can read as it stands (alpha, palette, 16 bits, interlaced, damaged).
 */
export function pngPicture(png) {
  if (png.length < 33 || SIGNATURE.some((v, i) => png[i] !== v) || typeAt(png, 12) !== 'IHDR') return null;
  const [width, height] = [u32(png, 16), u32(png, 20)];
  const [depth, colourType, , , interlace] = png.subarray(24, 29);
  const space = COLOUR_SPACES[colourType];
  if (depth !== 8 || !space || interlace !== 0) return null;
  const pieces = [];
  for (let at = 8; at + 12 <= png.length;) {
    const length = u32(png, at);
    const type = typeAt(png, at + 4);
    if (at + 12 + length > png.length) return null;
    if (type === 'IDAT') pieces.push(png.subarray(at + 8, at + 8 + length));
    if (type === 'IEND') break;
    at += 12 + length;
  }
  if (!pieces.length) return null;
  const [colourSpace, colours] = space;
  const dict = `/Width ${width} /Height ${height} /ColorSpace ${colourSpace} /BitsPerComponent 8 /Filter /FlateDecode`
    + ` /DecodeParms << /Predictor 15 /Colors ${colours} /BitsPerComponent 8 /Columns ${width} >>`;
  return { width, height, dict, pieces };
}

/** A JPEG file as a PDF image of `width` × `height` (JPEG data is read as it stands). */
export function jpegPicture(jpeg, width, height) {
  const dict = `/Width ${width} /Height ${height} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode`;
  return { width, height, dict, pieces: [jpeg] };
}
