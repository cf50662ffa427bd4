// Repairs embedded TrueType fonts so that the web view's font sanitiser accepts them:
// sorts the table directory and lays the tables out again in that order, restores the
// "OS/2" tag that some producers write in lower case, points cmap entries beyond the
// glyph count at glyph 0, and recomputes every checksum.

export const T_OS2 = 0x4f532f32;
export const T_HEAD = 0x68656164;
export const T_MAXP = 0x6d617870;
export const T_CMAP = 0x636d6170;
const T_OS2_LOWER = 0x6f732f32;
const SFNT_TRUETYPE = 0x00010000;
const SFNT_TRUE = 0x74727565;
const CHECKSUM_MAGIC = 0xb1b0afba;
export const SFNT_OTTO = 0x4f54544f;
export const TRUETYPE_VERSIONS = [SFNT_TRUETYPE, SFNT_TRUE];

/** A four-letter tag as a big-endian 32-bit number, the order tables are sorted in. */
export function tagKey(tag) {
  return [...tag].reduce((n, ch) => n * 256 + (ch.charCodeAt(0) & 0xff), 0);
}

const viewOf = (bytes) => new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
const pad4 = (n) => (n + 3) & ~3;

/** Sum of `length` bytes from `start` as big-endian 32-bit words, modulo 2^32. */
function checksum(bytes, start, length) {
  let sum = 0;
  const whole = start + (length & ~3);
  for (let i = start; i < whole; i += 4) {
    sum = (sum + ((bytes[i] << 24) | (bytes[i + 1] << 16) | (bytes[i + 2] << 8) | bytes[i + 3])) >>> 0;
  }
  if (length & 3) {
    let last = 0;
    for (let k = 0; k < 4; k++) last = (last << 8) | (whole + k < start + length ? bytes[whole + k] : 0);
    sum = (sum + (last >>> 0)) >>> 0;
  }
  return sum;
}

/** The table records, or null when the font is not TrueType or does not hold together. */
export function readTables(src, versions = TRUETYPE_VERSIONS) {
  if (src.length < 12) return null;
  const dv = viewOf(src);
  if (!versions.includes(dv.getUint32(0))) return null;
  const numTables = dv.getUint16(4);
  const dirLength = 12 + 16 * numTables;
  if (numTables === 0 || dirLength > src.length) return null;
  const tables = [];
  for (let i = 0; i < numTables; i++) {
    const rec = 12 + 16 * i;
    const raw = dv.getUint32(rec);
    const offset = dv.getUint32(rec + 8);
    const length = dv.getUint32(rec + 12);
    if (offset + length > src.length) return null;
    const tag = raw === T_OS2_LOWER ? T_OS2 : raw;
    tables.push({ tag, data: src.subarray(offset, offset + length) });
  }
  return { tables, dirLength };
}

export function glyphCountOf(tables) {
  const maxp = tables.find((t) => t.tag === T_MAXP);
  return maxp && maxp.data.length >= 6 ? (maxp.data[4] << 8) | maxp.data[5] : 0;
}

function rebuild(src) {
  const read = readTables(src);
  if (!read) return null;
  const { tables, dirLength } = read;
  const glyphCount = glyphCountOf(tables);
  const cmap = tables.find((t) => t.tag === T_CMAP);
  if (glyphCount !== 0 && cmap) cmap.data = patchCmap(cmap.data, glyphCount);
  return layOut(src.subarray(0, 12), tables, dirLength);
}

/**
 * A font file from its 12-byte offset table and its tables ({ tag, data }): the tables
 * sorted by tag (stable), each at a multiple of 4, every checksum and the head table's
 * checkSumAdjustment computed.
 */
export function layOut(header, tables, dirLength = 12 + 16 * tables.length) {
  const sorted = tables.slice().sort((a, b) => a.tag - b.tag); // stable: equal tags keep their order
  let pos = dirLength;
  for (const t of sorted) {
    t.offset = pad4(pos);
    pos = t.offset + pad4(t.data.length);
  }
  const out = new Uint8Array(pad4(pos));
  out.set(header, 0);
  for (const t of sorted) out.set(t.data, t.offset);

  const dv = viewOf(out);
  const head = sorted.find((t) => t.tag === T_HEAD);
  const adjusts = head && head.data.length >= 12;
  if (adjusts) dv.setUint32(head.offset + 8, 0);
  sorted.forEach((t, i) => {
    const rec = 12 + 16 * i;
    dv.setUint32(rec, t.tag);
    dv.setUint32(rec + 4, checksum(out, t.offset, t.data.length));
    dv.setUint32(rec + 8, t.offset);
    dv.setUint32(rec + 12, t.data.length);
  });
  if (adjusts) dv.setUint32(head.offset + 8, (CHECKSUM_MAGIC - checksum(out, 0, out.length)) >>> 0);
  return out;
}

/** The repaired font, or the very same bytes when the font is not one this can repair. */
export function rebuildSfnt(bytes) {
  try {
    const src = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    return rebuild(src) ?? bytes;
  } catch {
    return bytes;
  }
}

function patchFormat4(dv, sub, glyphCount) {
  const segX2 = dv.getUint16(sub + 6);
  const segCount = segX2 >> 1;
  const endAt = sub + 14;
  const startAt = sub + 16 + segX2;
  const deltaAt = sub + 16 + 2 * segX2;
  const rangeAt = sub + 16 + 3 * segX2;
  for (let i = 0; i < segCount; i++) {
    if (dv.getUint16(rangeAt + 2 * i) !== 0) continue;
    if (dv.getUint16(startAt + 2 * i) !== 0xffff || dv.getUint16(endAt + 2 * i) !== 0xffff) continue;
    if ((0xffff + dv.getInt16(deltaAt + 2 * i)) % 65536 >= glyphCount) dv.setUint16(deltaAt + 2 * i, 1);
  }
  for (let i = 0; i < segCount; i++) {
    const rangePos = rangeAt + 2 * i;
    const rangeOffset = dv.getUint16(rangePos);
    if (rangeOffset === 0) continue;
    const start = dv.getUint16(startAt + 2 * i);
    const end = dv.getUint16(endAt + 2 * i);
    for (let c = start; c <= end && c < 0xffff; c++) {
      const at = rangePos + rangeOffset + 2 * (c - start);
      if (at + 2 > dv.byteLength) break;
      if (dv.getUint16(at) >= glyphCount) dv.setUint16(at, 0);
    }
  }
}

function patchFormat12(dv, sub, glyphCount) {
  const groups = dv.getUint32(sub + 12);
  for (let g = 0; g < groups; g++) {
    const at = sub + 16 + 12 * g;
    if (at + 12 > dv.byteLength) break;
    if (dv.getUint32(at + 8) >= glyphCount) dv.setUint32(at + 8, 0);
  }
}

/**
 * A copy of a cmap table whose format 4 and 12 subtables map nothing past the glyph
 * count and, outside the Macintosh platform, have language 0. Patching stops at the first read outside the table; what was done stays.
 */
export function patchCmap(table, glyphCount) {
  const out = table instanceof Uint8Array ? table.slice() : new Uint8Array(table.slice(0));
  const dv = viewOf(out);
  try {
    const count = dv.getUint16(2);
    const seen = new Set();
    for (let i = 0; i < count; i++) {
      const rec = 4 + 8 * i;
      if (rec + 8 > out.length) break;
      const sub = dv.getUint32(rec + 4);
      if (seen.has(sub) || sub + 16 > out.length) continue;
      seen.add(sub);
      const format = dv.getUint16(sub);
      // Only Macintosh subtables have a language; the sanitiser refuses one elsewhere.
      const unicode = dv.getUint16(rec) !== 1;
      if (format === 4) {
        if (unicode) dv.setUint16(sub + 4, 0);
        patchFormat4(dv, sub, glyphCount);
      } else if (format === 12) {
        if (unicode) dv.setUint32(sub + 8, 0);
        patchFormat12(dv, sub, glyphCount);
      }
    }
  } catch (err) {
    if (!(err instanceof RangeError)) throw err;
  }
  return out;
}
