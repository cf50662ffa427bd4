// A Document's hold on the page: its registered font faces and image object URLs.

import { activateDocumentFonts, releaseDocumentFonts, setAsideDocumentFonts } from './fonts.js';
import { releaseImages } from './images.js';

/** Makes the Document's font faces the ones the page draws with. */
export function activateDocument(doc) {
  return activateDocumentFonts(doc);
}

/** Takes the Document's font faces out of the page while its tab is hidden; activating brings them back. */
export function setAsideDocument(doc) {
  return setAsideDocumentFonts(doc);
}

/** Releases everything a dropped Document holds: image object URLs (seals' too) and font faces. */
export function releaseDocument(doc) {
  releaseImages(doc);
  for (const seal of doc.sealDocs ?? []) releaseImages(seal);
  doc.sealCache?.clear();
  return releaseDocumentFonts(doc);
}
