// Embedded fonts of a Document: reading, repairing and registering them with the page, and
// the @font-face rules for export. Each Document's families carry its own number (parser.js),
// so the faces of every open Document stay in the page's font set until it is released:
// showing another tab changes no font, and so restyles no text.
import { forgetAdvances } from './advances.js';
import { completeFont } from './font-complete.js';
import { readTables, rebuildSfnt, SFNT_OTTO, tagKey, TRUETYPE_VERSIONS } from './sfnt.js';

export { rebuildSfnt, patchCmap } from './sfnt.js';

// Each open Document's faces in the page's font set.
const facesOf = new Map();

function fontSet() {
  return globalThis.document?.fonts;
}

/** Removes the Document's faces from the page and forgets them. */
export function releaseDocumentFonts(doc) {
  const faces = facesOf.get(doc) ?? [];
  facesOf.delete(doc);
  for (const face of faces) fontSet()?.delete(face);
  if (faces.length) forgetAdvances();
}

const OUTLINE_TABLES = ['glyf', 'CFF ', 'CFF2'].map(tagKey);

/**
 * Whether a font has no glyph outlines at all (an empty glyf table: a font for spaces only).
 * The web view refuses such a font; its text is drawn with the fallback fonts.
 */
export function withoutOutlines(bytes) {
  const read = readTables(bytes, [...TRUETYPE_VERSIONS, SFNT_OTTO]);
  return Boolean(read) && !read.tables.some((t) => OUTLINE_TABLES.includes(t.tag) && t.data.length > 0);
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
  if (withoutOutlines(rebuilt)) {
    font.noOutlines = true;
    console.debug('内嵌字体没有字形轮廓，其文字以替代字体绘制', font.name, font.file);
    return;
  }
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
  fontSet()?.add(face);
  forgetAdvances();
  font.embedded = true;
  if (completed) {
    font.repaired = true;
    font.glyphCodes = completed.glyphCodes;
  }
}

/** Loads every embedded font of the Document at once and adds its faces to the page; never fails. */
export async function loadFonts(doc) {
  if (!facesOf.has(doc)) facesOf.set(doc, []);
  const jobs = [...doc.fonts.values()].filter((f) => f.file).map((f) => loadFont(doc, f).catch(() => {}));
  await Promise.all(jobs);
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
    const family = doc.fonts.get(id)?.family ?? `ofd-f${id}`;
    rules.push(`@font-face{font-family:${cssFamily(family)};src:url(data:${type};base64,${base64Of(data)});}`);
  }
  return rules.join('\n');
}
