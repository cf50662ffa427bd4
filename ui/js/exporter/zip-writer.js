// Writes ZIP archives whose entries are stored unchanged (method 0), with UTF-8 names,
// for the "all pages as PNG" export. Input the format cannot describe is refused.
import { crc32 } from './crc32.js';

const MAX_ENTRIES = 0xffff;
const MAX_NAME_BYTES = 0xffff;
const FOUR_GIB = 2 ** 32;
const LOCAL_HEADER = 30;
const CENTRAL_HEADER = 46;
const END_RECORD = 22;
const UTF8_FLAG = 0x0800;
const VERSION = 20;

/** DOS time and date fields of a local clock reading; years outside 1980-2107 are refused. */
export function dosDateTime(now) {
  const year = now.getFullYear();
  if (!(year >= 1980 && year <= 2107)) {
    throw new Error(`系统时钟年份 ${year} 超出 ZIP 可记录的 1980-2107 年范围`);
  }
  const time = ((now.getHours() << 11) | (now.getMinutes() << 5) | (now.getSeconds() >> 1)) & 0xffff;
  const date = (((year - 1980) << 9) | ((now.getMonth() + 1) << 5) | now.getDate()) & 0xffff;
  return { time, date };
}

/**
 * The fields that local and central headers share, in the same order: version needed,
 * flags, method, time, date, CRC, both sizes, name length (extra length stays 0).
 */
function writeSharedFields(v, at, { crc, size, time, date, nameLength }) {
  v.setUint16(at, VERSION, true);
  v.setUint16(at + 2, UTF8_FLAG, true);
  v.setUint16(at + 4, 0, true);
  v.setUint16(at + 6, time, true);
  v.setUint16(at + 8, date, true);
  v.setUint32(at + 10, crc, true);
  v.setUint32(at + 14, size, true);
  v.setUint32(at + 18, size, true);
  v.setUint16(at + 22, nameLength, true);
}

function localHeader(name, fields) {
  const h = new Uint8Array(LOCAL_HEADER + name.length);
  const v = new DataView(h.buffer);
  v.setUint32(0, 0x04034b50, true);
  writeSharedFields(v, 4, fields);
  h.set(name, LOCAL_HEADER);
  return h;
}

function centralHeader(name, fields, localOffset) {
  const h = new Uint8Array(CENTRAL_HEADER + name.length);
  const v = new DataView(h.buffer);
  v.setUint32(0, 0x02014b50, true);
  v.setUint16(4, VERSION, true); // version made by: 2.0, MS-DOS attribute conventions
  writeSharedFields(v, 6, fields);
  // comment length, disk, internal and external attributes stay 0
  v.setUint32(42, localOffset, true);
  h.set(name, CENTRAL_HEADER);
  return h;
}

function endRecord(count, cdSize, cdOffset) {
  const h = new Uint8Array(END_RECORD);
  const v = new DataView(h.buffer);
  v.setUint32(0, 0x06054b50, true);
  v.setUint16(8, count, true);
  v.setUint16(10, count, true);
  v.setUint32(12, cdSize, true);
  v.setUint32(16, cdOffset, true);
  return h;
}

/**
 * Writes a stored ZIP archive as its entries arrive: each entry's local header and content
 * go out at once, only the central directory (about a hundred bytes an entry) is kept until
 * the end. `now` is the clock reading that every entry carries. Input the format cannot
 * describe is refused before anything of it is written.
 *   add(name, bytes) → pieces; finish() → pieces (the central directory and end record).
 */
export function zipStreamWriter(now = new Date()) {
  const encoder = new TextEncoder();
  const { time, date } = dosDateTime(now);
  const central = [];
  let offset = 0;
  let cdSize = 0;
  return {
    add(name, bytes) {
      const nameBytes = encoder.encode(name);
      if (central.length >= MAX_ENTRIES) throw new Error(`ZIP 条目过多：最多 ${MAX_ENTRIES} 个`);
      if (nameBytes.length > MAX_NAME_BYTES) throw new Error(`ZIP 条目名称过长：${name.slice(0, 40)}…`);
      if (bytes.length >= FOUR_GIB) throw new Error(`ZIP 条目过大（须小于 4 GiB）：${name}`);
      const grown = LOCAL_HEADER + CENTRAL_HEADER + 2 * nameBytes.length + bytes.length;
      if (offset + cdSize + grown + END_RECORD >= FOUR_GIB) throw new Error('ZIP 压缩包过大（须小于 4 GiB）');
      const fields = { crc: crc32(bytes), size: bytes.length, time, date, nameLength: nameBytes.length };
      const header = centralHeader(nameBytes, fields, offset);
      central.push(header);
      cdSize += header.length;
      offset += LOCAL_HEADER + nameBytes.length + bytes.length;
      return [localHeader(nameBytes, fields), bytes];
    },
    finish() {
      return [...central, endRecord(central.length, cdSize, offset)];
    },
  };
}

/**
 * The archive's pieces in file order: local headers with their contents, the central
 * directory and the end record. Entries: [{ name, bytes }]; `now` is the clock reading
 * that every entry carries.
 */
export function zipPieces(entries, now = new Date()) {
  if (entries.length > MAX_ENTRIES) throw new Error(`ZIP 条目过多：${entries.length} 个，最多 ${MAX_ENTRIES} 个`);
  // Every entry is known: refuse what the format cannot hold before reading any of it.
  const big = entries.find((e) => e.bytes.length >= FOUR_GIB);
  if (big) throw new Error(`ZIP 条目过大（须小于 4 GiB）：${big.name}`);
  const contents = entries.reduce((sum, e) => sum + e.bytes.length, 0);
  if (contents + entries.length * (LOCAL_HEADER + CENTRAL_HEADER) + END_RECORD >= FOUR_GIB) {
    throw new Error('ZIP 压缩包过大（须小于 4 GiB）');
  }
  const writer = zipStreamWriter(now);
  const pieces = entries.flatMap((e) => writer.add(e.name, e.bytes));
  pieces.push(...writer.finish());
  return pieces;
}

/** The archive as a Blob of type "application/zip". */
export function buildZipBlob(entries, now = new Date()) {
  return new Blob(zipPieces(entries, now), { type: 'application/zip' });
}
