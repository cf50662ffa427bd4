// The signatures of a Document as it declares them, for a page without a host to check
// them: shaped as the host's report ({error, signatures, sealPictures}) so that the panel
// shows both alike. Nothing here is checked.

import { sealPictureCount } from './annotations.js';
import { verificationRefusal } from './package-trust.js';
import { describeSignatures } from './seal-info.js';

export async function unverifiedReport(doc) {
  const refusal = verificationRefusal(doc);
  if (refusal) return { error: refusal, signatures: [], sealPictures: 0 };
  const signatures = await describeSignatures(doc);
  return { error: null, signatures, sealPictures: signatures.length ? 0 : await sealPictureCount(doc) };
}
