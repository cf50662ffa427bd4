// Image resources of a Document as object URLs: created once per resource ID, shared by
// every render of every page, revoked when the Document is released.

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

/** The object URL of a multimedia resource, or undefined when it is not in the package. */
export async function imageURL(doc, resourceId) {
  const cached = doc.imageURLCache.get(resourceId);
  if (cached) return cached;
  const file = doc.images.get(resourceId);
  if (!file) return undefined;
  const bytes = await doc.zip.read(file);
  if (bytes === undefined) return undefined;
  const raced = doc.imageURLCache.get(resourceId);
  if (raced) return raced;
  const url = URL.createObjectURL(new Blob([bytes], { type: mimeOf(file) }));
  doc.imageURLCache.set(resourceId, url);
  return url;
}

/** Revokes every object URL of the Document's images. */
export function releaseImages(doc) {
  for (const url of doc.imageURLCache?.values() ?? []) URL.revokeObjectURL(url);
  doc.imageURLCache?.clear();
}
