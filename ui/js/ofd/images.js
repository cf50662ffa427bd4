// Image resources of a Document as object URLs: created once per resource ID, shared by
// every render of every page, revoked when the Document is released. JBIG2 images, which
// the web view cannot show, are converted to PNG first.

import { isJbig2, jbig2ToPng } from './jbig2.js';
import { admitPixels, declaredImageSize } from './image-size.js';

const MIME = {
  jpg: 'image/jpeg', jpeg: 'image/jpeg', png: 'image/png', gif: 'image/gif', bmp: 'image/bmp',
  webp: 'image/webp', tif: 'image/tiff', tiff: 'image/tiff', jb2: 'image/jbig2',
};

/** Media type of a package path by its extension. */
export function mimeOf(path) {
  const p = String(path);
  const ext = p.slice(p.lastIndexOf('.') + 1).toLowerCase();
  return MIME[ext] || 'application/octet-stream';
}

/** Whether the image resource was left out for declaring more pixels than LIMITS.imagePixels. */
export function isOversized(doc, resourceId) {
  return Boolean(doc.oversizedImages?.has(resourceId));
}

/**
 * The object URL of a multimedia resource, or undefined when it is not in the package or
 * cannot be shown (`isOversized` tells an image left out for its size).
 */
export async function imageURL(doc, resourceId) {
  const cached = doc.imageURLCache.get(resourceId);
  if (cached) return cached;
  if (isOversized(doc, resourceId)) return undefined;
  const file = doc.images.get(resourceId);
  if (!file) return undefined;
  const bytes = await doc.zip.read(file);
  if (bytes === undefined) return undefined;
  const raced = doc.imageURLCache.get(resourceId);
  if (raced) return raced;
  const blob = await imageBlob(doc, resourceId, file, bytes);
  if (!blob) return undefined;
  const again = doc.imageURLCache.get(resourceId);
  if (again) return again;
  const url = URL.createObjectURL(blob);
  doc.imageURLCache.set(resourceId, url);
  return url;
}

/** The picture of the resource's bytes as the web view can show it: first checked for its declared size. */
async function picture(doc, resourceId, file, bytes) {
  if (isJbig2(bytes, doc.resources?.mediaFormats?.get(resourceId), file)) return jbig2ToPng(bytes);
  const size = declaredImageSize(bytes);
  if (size) admitPixels(size.width, size.height);
  return new Blob([bytes], { type: mimeOf(file) });
}

async function imageBlob(doc, resourceId, file, bytes) {
  try {
    return await picture(doc, resourceId, file, bytes);
  } catch (err) {
    if (err?.oversized) {
      (doc.oversizedImages ||= new Set()).add(resourceId);
      console.warn('图片过大，已略过', file, err.message);
    } else {
      console.error('对象渲染失败', 'ImageObject', `JBIG2 ${file}`, String(err?.message ?? err));
    }
    return undefined;
  }
}

/** Revokes every object URL of the Document's images. */
export function releaseImages(doc) {
  for (const url of doc.imageURLCache?.values() ?? []) URL.revokeObjectURL(url);
  doc.imageURLCache?.clear();
}
