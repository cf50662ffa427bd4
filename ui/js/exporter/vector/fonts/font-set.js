// The fonts of one export: which face draws each character (the document's embedded font
// first, then a system font standing in), the glyphs used, and at the end each face
// written once as a subset with its widths and ToUnicode map.
import { openFace } from './sfnt-face.js';
import { cffGlyphCodes, subsetCff } from './cff-subset.js';
import { subsetTrueType } from './truetype-subset.js';
import { toUnicodeCMap } from './to-unicode.js';
import { deflate } from '../deflate.js';
import { name as pdfName } from '../pdf-values.js';

const GENERIC = new Set(['serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui']);

// Parsed faces by their bytes, for the next export of the same document or with the same
// stand-in font (whose bytes the host's provider keeps for the session): they go with the bytes.
const parsedFaces = new WeakMap();

function parsedFace(bytes, index) {
  if (!parsedFaces.has(bytes)) parsedFaces.set(bytes, new Map());
  const faces = parsedFaces.get(bytes);
  if (!faces.has(index)) {
    const face = openFace(bytes, index);
    faces.set(index, { face, cids: face.cff ? cffGlyphCodes(face.cff) : null });
  }
  return faces.get(index);
}

/** The glyph of code point `cp` in a font record, 0 when the face has none. */
export function glyphIn(font, cp) {
  const g = font.face.glyphOf(cp);
  return g > 0 && g < font.face.glyphCount ? g : 0;
}

/** The names of a CSS font-family list, unquoted. */
export function familyNames(list) {
  const out = [];
  const re = /"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|([^,]+)/g;
  let m;
  while ((m = re.exec(String(list ?? '')))) {
    const value = (m[1] ?? m[2] ?? m[3] ?? '').replace(/\\(.)/g, '$1').trim();
    if (value) out.push(value);
  }
  return out;
}

function subsetTag(font) {
  let h = 2166136261;
  for (const g of font.used.keys()) h = Math.imul(h ^ g, 16777619);
  h = Math.imul(h ^ font.serial, 16777619) >>> 0;
  let tag = '';
  for (let i = 0; i < 6; i++) { tag += String.fromCharCode(65 + (h % 26)); h = Math.floor(h / 26) + i * 7; }
  return tag;
}

function widthsArray(font) {
  const codes = [...font.used.keys()].map((g) => [font.codeOf(g), font.face.advance(g)]).sort((a, b) => a[0] - b[0]);
  const parts = [];
  let run = null;
  for (const [code, w] of codes) {
    if (run && code === run.start + run.widths.length) run.widths.push(w);
    else { if (run) parts.push(run); run = { start: code, widths: [w] }; }
  }
  if (run) parts.push(run);
  return parts.map((r) => `${r.start} [${r.widths.join(' ')}]`).join(' ');
}

export class FontSet {
  /** `embedded(id)` gives a document font's bytes; `systemFont({family, text})` a stand-in. */
  constructor(file, { embedded, systemFont }) {
    this.file = file;
    this.embedded = embedded;
    this.systemFont = systemFont;
    this.fonts = [];
    this.standIns = [];
    this.byKey = new Map();
  }

  /** The font record of a face, made on first use; null when the bytes are not a usable face. */
  fontOf(key, bytes, index = 0) {
    if (this.byKey.has(key)) return this.byKey.get(key);
    let font = null;
    try {
      const { face, cids } = parsedFace(bytes, index);
      if (face.glyf || face.cff) {
        font = {
          face, serial: this.fonts.length, ref: this.file.reserve(), resource: `F${this.fonts.length + 1}`,
          used: new Map(), codeOf: (g) => (cids ? cids[g] ?? 0 : g),
        };
        this.fonts.push(font);
      }
    } catch (err) {
      console.warn('字体载入失败', key, String(err?.message ?? err));
    }
    this.byKey.set(key, font);
    return font;
  }

  /** A system font asked for once per key; null when the system has none. */
  async askSystem(key, request) {
    if (!this.byKey.has(key)) {
      this.byKey.set(key, null);
      const found = await this.systemFont(request);
      // One record per face, whichever family or character asked for it.
      const font = found ? this.fontOf(`face:${found.id ?? key}`, found.bytes, found.index) : null;
      this.byKey.set(key, font);
      if (font && !this.standIns.includes(font)) this.standIns.push(font);
    }
    return this.byKey.get(key);
  }

  systemFontFor(names, text) {
    const family = names.find((f) => !GENERIC.has(f.toLowerCase()) && !/^ofd-f/.test(f)) ?? '';
    const generic = names.find((f) => GENERIC.has(f.toLowerCase())) ?? '';
    return this.askSystem(`system:${family}|${generic}`, { family: family || generic, text });
  }

  /**
   * The candidate fonts for a font-family list, in order: the embedded ones named, then
   * the system's stand-in (asked with the text to draw).
   */
  async candidates(familyList, text) {
    const names = familyNames(familyList);
    const out = [];
    for (const f of names) {
      // an OFD font's family is "ofd-f{ID}-d{number of its Document}" (ofd/parser.js)
      const id = /^ofd-f(.*?)(?:-d\d+)?$/.exec(f)?.[1];
      if (id === undefined) continue;
      const bytes = this.embedded(id);
      const font = bytes ? this.fontOf(`ofd:${id}`, bytes) : null;
      if (font) out.push(font);
    }
    const stand = await this.systemFontFor(names, text);
    if (stand) out.push(stand);
    return out;
  }

  /**
   * A font for a character no named font has: a stand-in this export already has that
   * draws it (a CJK face has most characters a document uses), else the system's choice,
   * asked once per character. Every question to the system costs a search of its fonts.
   */
  async standInFor(ch) {
    const cp = ch.codePointAt(0);
    const known = this.standIns.find((f) => glyphIn(f, cp));
    if (known) return [known];
    const font = await this.askSystem(`char:${ch}`, { family: '', text: ch });
    return font ? [font] : [];
  }

  /** Records that `font` draws glyph `g` for the text `unicode`. */
  use(font, g, unicode) {
    if (!font.used.has(g) || !font.used.get(g)) font.used.set(g, unicode);
    return font.codeOf(g);
  }

  /** Writes every font used: Type 0 font, CID font, descriptor, program and ToUnicode. */
  async writeAll() {
    for (const font of this.fonts) await this.writeFont(font);
  }

  async writeFont(font) {
    const { face } = font;
    const file = this.file;
    const baseName = `${subsetTag(font)}+${face.postscriptName || `Font${font.serial + 1}`}`;
    const [cidRef, descRef, programRef, mapRef] = [file.reserve(), file.reserve(), file.reserve(), file.reserve()];
    const glyphs = new Set(font.used.keys());
    const cff = Boolean(face.cff);
    const program = cff ? subsetCff(face.cff, glyphs).bytes : subsetTrueType(face, glyphs);
    const packed = await deflate(program);
    await file.stream(programRef, cff ? '/Subtype /CIDFontType0C /Filter /FlateDecode' : `/Length1 ${program.length} /Filter /FlateDecode`, packed);
    const codes = new Map([...font.used].map(([g, text]) => [font.codeOf(g), text]));
    await file.stream(mapRef, '/Filter /FlateDecode', await deflate(new TextEncoder().encode(toUnicodeCMap(codes))));
    const base = pdfName(baseName);
    await file.object(descRef, `<< /Type /FontDescriptor /FontName ${base} /Flags 4 /FontBBox [${face.bbox.join(' ')}] /ItalicAngle 0 /Ascent ${face.ascent} /Descent ${face.descent} /CapHeight ${face.ascent} /StemV 80 ${cff ? '/FontFile3' : '/FontFile2'} ${programRef} 0 R >>`);
    const subtype = cff ? '/CIDFontType0' : '/CIDFontType2 /CIDToGIDMap /Identity';
    await file.object(cidRef, `<< /Type /Font /Subtype ${subtype} /BaseFont ${base} /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ${descRef} 0 R /DW 1000 /W [${widthsArray(font)}] >>`);
    await file.object(font.ref, `<< /Type /Font /Subtype /Type0 /BaseFont ${base} /Encoding /Identity-H /DescendantFonts [${cidRef} 0 R] /ToUnicode ${mapRef} 0 R >>`);
  }
}
