// Embedded fonts of a Document: reading, repairing and registering them with the page,
// keeping each open Document's faces apart, and the @font-face rules for export.
import { forgetAdvances } from './advances.js';
import { completeFont } from './font-complete.js';
import { rebuildSfnt } from './sfnt.js';

export { rebuildSfnt, patchCmap } from './sfnt.js';

// Each Document's loaded faces, and the faces now in the page's font set. Only the active
// Document's faces are in the set, so two Documents that both name a font "ofd-f3" never
// draw with each other's face, nor with a face that the other one's font failed to give.
const facesOf = new Map();
const shown = new Set();

function fontSet() {
  return globalThis.document?.fonts;
}

function showOnly(doc) {
  forgetAdvances();
  const set = fontSet();
  const mine = facesOf.get(doc) ?? [];
  for (const face of shown) {
    if (!mine.includes(face)) { set?.delete(face); shown.delete(face); }
  }
  for (const face of mine) {
    if (!shown.has(face)) { set?.add(face); shown.add(face); }
  }
}

/** Makes the Document's faces the ones the page draws with; removes every other's. */
export function activateDocumentFonts(doc) {
  showOnly(doc);
}

/** Takes the Document's faces out of the page, keeping them for its next activation. */
export function setAsideDocumentFonts(doc) {
  for (const face of facesOf.get(doc) ?? []) {
    if (shown.delete(face)) fontSet()?.delete(face);
  }
}

/** Removes the Document's faces from the page and forgets them. */
export function releaseDocumentFonts(doc) {
  setAsideDocumentFonts(doc);
  facesOf.delete(doc);
}

async function loadFont(doc, font) {
  let bytes;
  try {
    bytes = await doc.zip.read(font.file);
  } catch (err) {
    doc.fontWarnings.add(`${font.name}（内嵌字体无法读取）`);
    console.error('字体载入失败', font.name, font.file, String(err?.message ?? err));
    return;
  }
  if (!bytes || bytes.length === 0) return;
  const rebuilt = rebuildSfnt(bytes);
  const completed = completeFont(rebuilt, font.name || font.family);
  const repaired = completed?.bytes ?? rebuilt;
  doc.fontBytes.set(font.id, repaired);
  let face;
  try {
    face = new FontFace(font.family, repaired);
    await face.load();
  } catch (err) {
    doc.fontWarnings.add(`${font.name}（内嵌字体无法载入）`);
    console.error('字体载入失败', font.name, font.file, String(err?.message ?? err));
    return;
  }
  const faces = facesOf.get(doc);
  if (!faces) return; // released while loading
  faces.push(face);
  showOnly(doc);
  font.embedded = true;
  if (completed) {
    font.repaired = true;
    font.glyphCodes = completed.glyphCodes;
  }
}

/**
 * Loads every embedded font of the Document at once; never fails. The Document's faces
 * then become the page's, also when it has none: a font of it that did not load must not
 * draw with another Document's face of the same family.
 */
export async function loadFonts(doc) {
  if (!facesOf.has(doc)) facesOf.set(doc, []);
  const jobs = [...doc.fonts.values()].filter((f) => f.file).map((f) => loadFont(doc, f).catch(() => {}));
  await Promise.all(jobs);
  if (facesOf.has(doc)) showOnly(doc);
}

const SLICE = 32768;

/** Standard Base64 of bytes, turned into text a slice at a time. */
export function base64Of(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += SLICE) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + SLICE));
  }
  return btoa(text);
}

function fontMediaType(file) {
  const path = String(file ?? '');
  const ext = path.slice(path.lastIndexOf('.') + 1).toLowerCase();
  return ext === 'otf' || ext === 'cff' ? 'font/otf' : 'font/ttf';
}

/** A family name as a CSS string, quoted the way the page's text names it. */
function cssFamily(name) {
  return `"${String(name).replace(/[\\"]/g, '\\$&').replace(/[\n\r\f]/g, ' ')}"`;
}

/** The @font-face rules of the Document's font bytes, for SVG that is rasterised alone. */
export function buildFontCSS(doc) {
  const rules = [];
  for (const [id, bytes] of doc.fontBytes ?? []) {
    const type = fontMediaType(doc.fonts.get(id)?.file);
    const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    // A font ID is document text: quoted, a quote or backslash in it cannot end the rule.
    rules.push(`@font-face{font-family:${cssFamily(`ofd-f${id}`)};src:url(data:${type};base64,${base64Of(data)});}`);
  }
  return rules.join('\n');
}
