// A Document's hold on the page: its registered font faces and image object URLs.

import { releaseDocumentFonts } from './fonts.js';
import { releaseImages } from './images.js';

/** Releases everything a dropped Document holds: image object URLs (seals' too) and font faces. */
export function releaseDocument(doc) {
  releaseImages(doc);
  for (const seal of doc.sealDocs ?? []) releaseImages(seal);
  doc.sealCache?.clear();
  return releaseDocumentFonts(doc);
}
