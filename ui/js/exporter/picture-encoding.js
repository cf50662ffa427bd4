// How the picture PDF encodes its page images. Where the platform's PNG of an opaque canvas
// can go into the PDF as it stands (Chromium's can), pages are encoded as PNG, several times
// faster than JPEG and without loss; elsewhere (a PNG with alpha) as JPEG. A page that is
// mostly photograph (a scan) makes a PNG many times its JPEG: that page goes as JPEG.
import { encodeCanvas } from './encode.js';
import { jpegPicture, pngPicture } from './png-picture.js';

const JPEG = { type: 'image/jpeg', quality: 0.92 };
const PNG = { type: 'image/png' };
// Text and drawings make well under a tenth of a byte per pixel in PNG; photographs a byte
// or more, where JPEG at the quality above needs a fraction of that.
const PHOTO_BYTES_PER_PIXEL = 0.75;
let chosen = null;

function opaqueCanvas(width, height) {
  const canvas = document.createElement('canvas');
  [canvas.width, canvas.height] = [width, height];
  const ctx = canvas.getContext('2d', { alpha: false });
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, width, height);
  return canvas;
}

/** `{type, quality}` for the picture PDF's pages on this platform (tried once per session). */
export function pictureEncoding() {
  chosen ??= encodeCanvas(opaqueCanvas(2, 2), PNG.type)
    .then((png) => (pngPicture(png) ? PNG : JPEG))
    .catch(() => JPEG);
  return chosen;
}

async function pngAsJpeg(png, width, height) {
  const bitmap = await createImageBitmap(new Blob([png], { type: PNG.type }));
  const canvas = opaqueCanvas(width, height);
  try {
    canvas.getContext('2d').drawImage(bitmap, 0, 0);
    return await encodeCanvas(canvas, JPEG.type, JPEG.quality);
  } finally {
    bitmap.close();
    [canvas.width, canvas.height] = [0, 0];
  }
}

/**
 * The PDF image of a page encoded as `type`. A PNG goes as it stands unless it is a
 * photograph's, or one PDF cannot read (not expected from an opaque canvas): that page is
 * decoded and encoded again as JPEG.
 */
export async function pagePicture(bytes, width, height, type) {
  if (type !== PNG.type) return jpegPicture(bytes, width, height);
  const picture = bytes.length <= width * height * PHOTO_BYTES_PER_PIXEL ? pngPicture(bytes) : null;
  return picture ?? jpegPicture(await pngAsJpeg(bytes, width, height), width, height);
}
