// The document engines, loaded on first use so that the shell paints before they arrive.
let ofd = null;
let pdf = null;

/** Loads the OFD and PDF modules once; resolves with {ofd, pdf}. */
export async function loadEngines() {
  if (!ofd || !pdf) [ofd, pdf] = await Promise.all([import('../ofd.js'), import('../pdf.js')]);
  return { ofd, pdf };
}

/** The loaded engines (null members before the first open). */
export function engines() {
  return { ofd, pdf };
}

/** CSS pixels per millimetre. */
export function mm2px() {
  return ofd?.MM2PX ?? 96 / 25.4;
}
