// A CFF font program (the "CFF " table of an OpenType face) cut down to the glyphs a
// document uses: a CID-keyed program keeps only those glyphs, under their CIDs; in any
// other the glyph numbers stay and every other glyph's charstring becomes an empty one.
// Subroutine numbers stay, every subroutine the kept glyphs do not call becomes an empty
// one, and the program's other structures are carried over.
import { charsetCodes, fdSelect as readFdSelect, readDict, readIndex } from '../../../ofd/cff.js';
import { markUsedSubrs } from './cff-subrs.js';

const ENDCHAR = new Uint8Array([14]);
const RETURN = new Uint8Array([11]);
const OP_CHARSET = 15;
const OP_ENCODING = 16;
const OP_CHARSTRINGS = 17;
const OP_PRIVATE = 18;
const OP_SUBRS = 19;
const OP_ROS = 1230;
const OP_FDARRAY = 1236;
const OP_FDSELECT = 1237;
const OFFSET_OPS = new Set([OP_CHARSET, OP_CHARSTRINGS, OP_FDARRAY, OP_FDSELECT]);

function encodeReal(v) {
  const text = String(v).replace('e-', 'c').replace('e+', 'b').replace('e', 'b');
  const nibbles = [...text].map((ch) => ({ '.': 10, b: 11, c: 12, '-': 14 }[ch] ?? Number(ch)));
  nibbles.push(15);
  if (nibbles.length % 2) nibbles.push(15);
  const out = [30];
  for (let i = 0; i < nibbles.length; i += 2) out.push((nibbles[i] << 4) | nibbles[i + 1]);
  return out;
}

function encodeNumber(v) {
  if (!Number.isInteger(v)) return encodeReal(v);
  return [29, (v >>> 24) & 255, (v >>> 16) & 255, (v >>> 8) & 255, v & 255];
}

/** A DICT from a map of operator → operands (12 x written as 1200 + x). */
function encodeDict(dict) {
  const out = [];
  for (const [op, operands] of dict) {
    for (const v of operands) out.push(...encodeNumber(v));
    if (op >= 1200) out.push(12, op - 1200); else out.push(op);
  }
  return new Uint8Array(out);
}

/** An INDEX read lazily: { count, item(i), end }; items are cut only when asked for. */
function lazyIndex(b, at) {
  const count = (b[at] << 8) | b[at + 1];
  if (count === 0) return { count, item: () => undefined, end: at + 2 };
  const offSize = b[at + 2];
  const offsetAt = (i) => {
    let v = 0;
    for (let k = 0, p = at + 3 + i * offSize; k < offSize; k++) v = v * 256 + b[p + k];
    return v;
  };
  const base = at + 3 + (count + 1) * offSize - 1;
  const item = (i) => (i >= 0 && i < count ? b.subarray(base + offsetAt(i), base + offsetAt(i + 1)) : undefined);
  return { count, item, end: base + offsetAt(count) };
}

/** An INDEX of `count` items: the kept ones as they were, every other one `empty`. */
function keptIndex(index, kept, empty) {
  return encodeIndex(Array.from({ length: index.count }, (_, i) => (kept.has(i) ? index.item(i) : empty)));
}

function encodeIndex(items) {
  if (!items.length) return new Uint8Array([0, 0]);
  const dataSize = items.reduce((s, it) => s + it.length, 0);
  const offSize = dataSize + 1 < 0x100 ? 1 : dataSize + 1 < 0x10000 ? 2 : dataSize + 1 < 0x1000000 ? 3 : 4;
  const head = 3 + offSize * (items.length + 1);
  const out = new Uint8Array(head + dataSize);
  out[0] = items.length >> 8;
  out[1] = items.length & 255;
  out[2] = offSize;
  const putOffset = (i, v) => {
    for (let k = offSize - 1, at = 3 + offSize * i; k >= 0; k--) out[at + (offSize - 1 - k)] = (v >>> (8 * k)) & 255;
  };
  let offset = 1;
  let at = head;
  items.forEach((it, i) => {
    putOffset(i, offset);
    out.set(it, at);
    at += it.length;
    offset += it.length;
  });
  putOffset(items.length, offset);
  return out;
}

function charsetLength(b, at, glyphCount) {
  const format = b[at];
  if (format === 0) return 1 + 2 * (glyphCount - 1);
  let p = at + 1;
  for (let covered = 1; covered < glyphCount && p < b.length;) {
    const left = format === 1 ? b[p + 2] : (b[p + 2] << 8) | b[p + 3];
    p += format === 1 ? 3 : 4;
    covered += left + 1;
  }
  return p - at;
}

/** A private DICT and its local subroutines ({ items, used }), read. */
function readPrivate(b, size, offset) {
  const dict = readDict(b.subarray(offset, offset + size));
  const subrs = dict.has(OP_SUBRS) ? lazyIndex(b, offset + dict.get(OP_SUBRS)[0]) : lazyIndex(new Uint8Array(2), 0);
  return { dict, local: { index: subrs, used: new Set() } };
}

/** A private DICT with the subroutines it keeps placed right after it. */
function privatePart({ dict, local }) {
  let subrs = null;
  if (dict.has(OP_SUBRS)) {
    subrs = keptIndex(local.index, local.used, RETURN);
    dict.set(OP_SUBRS, [0]);
    dict.set(OP_SUBRS, [encodeDict(dict).length]);
  }
  const encoded = encodeDict(dict);
  return { dict: encoded, subrs, length: encoded.length + (subrs?.length ?? 0) };
}

function concat(parts) {
  const out = new Uint8Array(parts.reduce((s, p) => s + p.length, 0));
  let at = 0;
  for (const p of parts) { out.set(p, at); at += p.length; }
  return out;
}

/**
 * { bytes, cidOf(glyph) } for a CFF program holding only the glyphs in `used`.
 * `cidOf` gives the code a PDF content stream uses for a glyph (its CID, or the glyph
 * number in a font that is not CID-keyed).
 */
export function subsetCff(cff, used) {
  const b = cff;
  const names = readIndex(b, b[2]);
  const tops = readIndex(b, names.end);
  const strings = readIndex(b, tops.end);
  const gsubrs = lazyIndex(b, strings.end);
  const top = readDict(tops.items[0]);
  const charStrings = lazyIndex(b, top.get(OP_CHARSTRINGS)[0]);
  const glyphCount = charStrings.count;
  const cid = top.has(OP_ROS);
  const charsetAt = top.get(OP_CHARSET)?.[0] ?? 0;
  const cids = cid ? charsetCodes(b, charsetAt, glyphCount) : null;

  const keep = new Set([0, ...used].filter((g) => g < glyphCount));
  const fdSelectAt = top.get(OP_FDSELECT)?.[0];
  const select = cid && fdSelectAt ? readFdSelect(b, fdSelectAt, glyphCount) : null;
  let newCharStrings;
  let charset;
  let fdSelect;
  if (cid && select) {
    // A CID-keyed font is reached by CID: only the kept glyphs are written, the charset
    // giving each its CID and the FDSelect its font DICT.
    const kept = [...keep].sort((x, y) => x - y);
    newCharStrings = encodeIndex(kept.map((g) => charStrings.item(g)));
    charset = Uint8Array.from([0, ...kept.slice(1).flatMap((g) => [cids[g] >> 8, cids[g] & 255])]);
    fdSelect = Uint8Array.from([0, ...kept.map((g) => select[g])]);
  } else {
    newCharStrings = keptIndex(charStrings, keep, ENDCHAR);
    charset = charsetAt > 2 ? b.subarray(charsetAt, charsetAt + charsetLength(b, charsetAt, glyphCount)) : null;
    fdSelect = null;
  }
  const fonts = cid && top.has(OP_FDARRAY) ? readIndex(b, top.get(OP_FDARRAY)[0]).items.map(readDict) : [];
  const read = (cid ? fonts : [top]).map((d) => {
    const [size, offset] = d.get(OP_PRIVATE) ?? [0, 0];
    return size > 0 ? readPrivate(b, size, offset) : null;
  });
  const global = { index: gsubrs, used: new Set() };
  markUsedSubrs(charStrings, keep, global, read.map((p) => p?.local), (g) => (select ? select[g] : 0));
  const privates = read.map((p) => (p ? privatePart(p) : null));

  top.delete(OP_ENCODING);
  // Every offset is written in five bytes, so the Top DICT's length does not depend on them.
  for (const op of OFFSET_OPS) if (top.has(op)) top.set(op, [0]);
  if (top.has(OP_PRIVATE)) top.set(OP_PRIVATE, [0, 0]);
  if (!charset) top.delete(OP_CHARSET);
  const topLength = encodeIndex([encodeDict(top)]).length;

  const header = b.subarray(0, b[2]);
  const nameIndex = b.subarray(b[2], names.end);
  const stringIndex = b.subarray(tops.end, strings.end);
  const gsubrIndex = keptIndex(gsubrs, global.used, RETURN);
  let pos = header.length + nameIndex.length + topLength + stringIndex.length + gsubrIndex.length;
  const place = (len) => { const at = pos; pos += len; return at; };
  if (charset) top.set(OP_CHARSET, [place(charset.length)]);
  if (fdSelect) top.set(OP_FDSELECT, [place(fdSelect.length)]);
  top.set(OP_CHARSTRINGS, [place(newCharStrings.length)]);

  let fdArray = null;
  if (cid) {
    fonts.forEach((d) => { if (d.has(OP_PRIVATE)) d.set(OP_PRIVATE, [0, 0]); });
    const fdLength = encodeIndex(fonts.map(encodeDict)).length;
    top.set(OP_FDARRAY, [place(fdLength)]);
    fonts.forEach((d, i) => { if (privates[i]) d.set(OP_PRIVATE, [privates[i].dict.length, place(privates[i].length)]); });
    fdArray = encodeIndex(fonts.map(encodeDict));
  } else if (privates[0]) {
    top.set(OP_PRIVATE, [privates[0].dict.length, place(privates[0].length)]);
  }
  const parts = [header, nameIndex, encodeIndex([encodeDict(top)]), stringIndex, gsubrIndex];
  if (charset) parts.push(charset);
  if (fdSelect) parts.push(fdSelect);
  parts.push(newCharStrings);
  if (fdArray) parts.push(fdArray);
  for (const p of privates) if (p) { parts.push(p.dict); if (p.subrs) parts.push(p.subrs); }
  return { bytes: concat(parts), cidOf: (g) => (cids ? cids[g] ?? 0 : g) };
}

/** The code a content stream uses for each glyph: its CID in a CID-keyed font, else null. */
export function cffGlyphCodes(cff) {
  const names = readIndex(cff, cff[2]);
  const top = readDict(readIndex(cff, names.end).items[0]);
  if (!top.has(OP_ROS)) return null;
  const { count } = lazyIndex(cff, top.get(OP_CHARSTRINGS)[0]);
  return charsetCodes(cff, top.get(OP_CHARSET)?.[0] ?? 0, count);
}
