// Images the web view cannot decode: their element is taken out as soon as the web view
// gives up on it (no broken-image icon is drawn), the resource is noted once per Document,
// and later renders leave it out from the start.

/** Whether the image resource is known not to decode. */
export function isUndecodable(doc, id) {
  return Boolean(doc.undecodable?.has(id));
}

/** Takes the image element out, and notes its resource, when its picture fails to decode. */
export function watchDecoding(image, doc, id) {
  image.addEventListener('error', () => {
    image.remove();
    const known = doc.undecodable || (doc.undecodable = new Set());
    if (known.has(id)) return;
    known.add(id);
    console.warn('图片无法解码，已略过', id, doc.images?.get(id) ?? '');
  }, { once: true });
}
