// Asynchronous image encoding of page rasters. The platform copies the raster when the
// encoding starts and encodes it off the page's thread, so the same canvas can take the
// next page at once; nothing passes through Base64.

/** Encodes a canvas (or OffscreenCanvas) as `type` ("image/png", "image/jpeg") and resolves with the file's bytes. */
export async function encodeCanvas(canvas, type, quality) {
  const blob = typeof canvas.convertToBlob === 'function'
    ? await canvas.convertToBlob({ type, quality }).catch(() => null)
    : await new Promise((resolve) => canvas.toBlob(resolve, type, quality));
  if (!blob || blob.type !== type || blob.size === 0) {
    throw new Error(`页面图像编码失败（${canvas.width} × ${canvas.height} 像素）`);
  }
  return new Uint8Array(await blob.arrayBuffer());
}
