// How the picture PDF encodes its page images. Where the platform's PNG of an opaque canvas
// can go into the PDF as it stands (Chromium's can), pages are encoded as PNG, several times
// faster than JPEG and without loss; elsewhere (a PNG with alpha) as JPEG, as before.
import { encodeCanvas } from './encode.js';
import { jpegPicture, pngPicture } from './png-picture.js';

const JPEG = { type: 'image/jpeg', quality: 0.92 };
const PNG = { type: 'image/png' };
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

/**
 * The PDF image of a page encoded as `type`: a PNG that cannot go as it stands (not
 * expected from an opaque canvas) is decoded and encoded again as JPEG.
 */
export async function pagePicture(bytes, width, height, type) {
  if (type !== PNG.type) return jpegPicture(bytes, width, height);
  const picture = pngPicture(bytes);
  if (picture) return picture;
  const bitmap = await createImageBitmap(new Blob([bytes], { type }));
  const canvas = opaqueCanvas(width, height);
  canvas.getContext('2d').drawImage(bitmap, 0, 0);
  bitmap.close();
  return jpegPicture(await encodeCanvas(canvas, JPEG.type, JPEG.quality), width, height);
}
