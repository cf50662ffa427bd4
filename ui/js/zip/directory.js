// Reading a ZIP archive's end-of-central-directory record and central directory into the
// entry table. A directory moved by bytes in front of the archive is found where the end
// record says it ends; a damaged record is skipped up to the next record's signature, and
// the count of skipped damage is kept for messages.

export const SIG_EOCD = 0x06054b50;
export const SIG_CENTRAL = 0x02014b50;
const SIG_ZIP64_EOCD = 0x06064b50;
const SIG_ZIP64_LOCATOR = 0x07064b50;
const ZIP64_EOCD_SIZE = 56;
const ZIP64_LOCATOR_SIZE = 20;

export const EOCD_SIZE = 22;
const EOCD_WINDOW = 66000;
const CENTRAL_SIZE = 46;

const utf8 = new TextDecoder('utf-8');

// Most names are ASCII, and a decoder call per name costs more than reading them here.
function decodeName(raw) {
  let ascii = '';
  for (let i = 0; i < raw.length; i++) {
    if (raw[i] >= 0x80) return utf8.decode(raw);
    ascii += String.fromCharCode(raw[i]);
  }
  return ascii;
}

/** Entry name normalisation: backslashes to "/", leading "./" runs and one leading "/" removed. */
export function normalize(name) {
  let n = String(name);
  if (n.includes('\\')) n = n.replace(/\\/g, '/');
  while (n.startsWith('./')) n = n.slice(2);
  if (n.startsWith('/')) n = n.slice(1);
  return n;
}

/** Offset of the end record nearest the end of the archive, or -1. */
export function findEocd(dv) {
  const low = Math.max(0, dv.byteLength - EOCD_WINDOW);
  for (let pos = dv.byteLength - EOCD_SIZE; pos >= low; pos--) {
    if (dv.getUint32(pos, true) === SIG_EOCD) return pos;
  }
  return -1;
}

const isCentral = (dv, pos) => pos >= 0 && pos + CENTRAL_SIZE <= dv.byteLength && dv.getUint32(pos, true) === SIG_CENTRAL;

/**
 * Where the directory starts and how far the archive has moved: the recorded offset when a
 * record is there, else the end record's position less the directory's recorded size; a
 * first record that is damaged leaves the walk to look for the next from the recorded offset.
 */
function directoryStart(dv, eocd) {
  const size = dv.getUint32(eocd + 12, true);
  const offset = dv.getUint32(eocd + 16, true);
  if (isCentral(dv, offset)) return { start: offset, shift: 0 };
  const moved = eocd - size;
  if (isCentral(dv, moved)) return { start: moved, shift: moved - offset };
  return offset < eocd ? { start: offset, shift: 0 } : undefined;
}

/** The record at pos, or undefined when its lengths run past the directory's end. */
function readRecord(bytes, dv, pos, end) {
  const n = dv.getUint16(pos + 28, true);
  const length = CENTRAL_SIZE + n + dv.getUint16(pos + 30, true) + dv.getUint16(pos + 32, true);
  if (pos + length > end) return undefined;
  const name = normalize(decodeName(bytes.subarray(pos + CENTRAL_SIZE, pos + CENTRAL_SIZE + n)));
  return {
    length,
    name,
    entry: {
      flags: dv.getUint16(pos + 8, true),
      method: dv.getUint16(pos + 10, true),
      crc: dv.getUint32(pos + 16, true),
      compSize: dv.getUint32(pos + 20, true),
      size: dv.getUint32(pos + 24, true),
      localOffset: dv.getUint32(pos + 42, true),
    },
  };
}

function nextSignature(dv, from, end) {
  for (let pos = from; pos + CENTRAL_SIZE <= end; pos++) if (dv.getUint32(pos, true) === SIG_CENTRAL) return pos;
  return -1;
}

/**
 * How many records the end record announces. An archive of 65,535 entries or more says
 * 0xFFFF there and keeps the count in the ZIP64 end record just before its locator; the
 * count taken from it never exceeds the records the bytes before it could hold.
 */
function announcedCount(dv, eocd) {
  const count = dv.getUint16(eocd + 10, true);
  const locator = eocd - ZIP64_LOCATOR_SIZE;
  const record = locator - ZIP64_EOCD_SIZE;
  if (count !== 0xffff || record < 0 || dv.getUint32(locator, true) !== SIG_ZIP64_LOCATOR) return count;
  if (dv.getUint32(record, true) !== SIG_ZIP64_EOCD) return count;
  const total = Number(dv.getBigUint64(record + 32, true));
  return Number.isSafeInteger(total) && total > count ? Math.min(total, Math.floor(record / CENTRAL_SIZE)) : count;
}

/**
 * The entry table of the directory that the end record at `eocd` describes:
 * { entries, count (records announced), damaged (records skipped), shift }, or undefined
 * when no directory is where the end record says.
 */
export function readDirectory(bytes, dv, eocd) {
  const count = announcedCount(dv, eocd);
  const found = count > 0 ? directoryStart(dv, eocd) : { start: eocd, shift: 0 };
  if (!found) return undefined;
  const entries = new Map();
  let damaged = 0;
  let pos = found.start;
  // Up to the announced count of good records; damage is passed over up to the end record.
  for (let read = 0; read < count && pos >= 0 && pos < eocd;) {
    const record = isCentral(dv, pos) ? readRecord(bytes, dv, pos, eocd) : undefined;
    if (!record) {
      damaged++;
      pos = nextSignature(dv, pos + 1, eocd);
      continue;
    }
    entries.set(record.name, record.entry);
    read++;
    pos += record.length;
  }
  const shift = confirmedShift(dv, entries, found.shift);
  if (shift) for (const entry of entries.values()) entry.localOffset += shift;
  return { entries, count, damaged, shift };
}

const SIG_LOCAL = 0x04034b50;
const isLocal = (dv, pos) => pos >= 0 && pos + 4 <= dv.byteLength && dv.getUint32(pos, true) === SIG_LOCAL;

// A directory found away from its recorded offset means either that the whole archive has
// moved (its local headers too) or that only the offset field is wrong: the first entry's
// local header tells which.
function confirmedShift(dv, entries, shift) {
  const firstEntry = entries.values().next().value;
  if (!shift || !firstEntry) return 0;
  return isLocal(dv, firstEntry.localOffset + shift) || !isLocal(dv, firstEntry.localOffset) ? shift : 0;
}
