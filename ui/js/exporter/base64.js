// Base64 decoding and the canvas encoders that hand their output back as Base64
// data addresses (JPEG for PDF pages, PNG for exported images).

/** Standard Base64 (RFC 4648 alphabet, "=" fill) to bytes. */
export function base64ToBytes(b64) {
  const bin = atob(b64);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

/**
 * Encodes a canvas with the platform's encoder. A canvas the platform cannot encode
 * (too large to allocate, or zero-sized) yields "data:," instead of an image; that is
 * refused here rather than written out as an empty page.
 */
export function canvasToBytes(canvas, type, quality) {
  const url = canvas.toDataURL(type, quality);
  const comma = url.indexOf(',');
  if (!url.startsWith(`data:${type}`) || comma < 0 || comma === url.length - 1) {
    throw new Error(`页面图像编码失败（${canvas.width} × ${canvas.height} 像素）`);
  }
  return base64ToBytes(url.slice(comma + 1));
}

/** JPEG file bytes of a canvas at the given quality (0-1). */
export function canvasToJpegBytes(canvas, quality = 0.92) {
  return canvasToBytes(canvas, 'image/jpeg', quality || 0.92);
}

/** PNG file bytes of a canvas. */
export function canvasToPngBytes(canvas) {
  return canvasToBytes(canvas, 'image/png');
}
