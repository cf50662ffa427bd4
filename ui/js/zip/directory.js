// Reading a ZIP archive's end-of-central-directory record and central directory into the
// entry table. A directory moved by bytes in front of the archive is found where the end
// record says it ends; a damaged record is skipped up to the next record's signature, and
// the count of skipped damage is kept for messages.

import { NameIndex, normalize } from './name-index.js';

export { normalize };
export const SIG_EOCD = 0x06054b50;
export const SIG_CENTRAL = 0x02014b50;
const SIG_ZIP64_EOCD = 0x06064b50;
const SIG_ZIP64_LOCATOR = 0x07064b50;
const ZIP64_EOCD_SIZE = 56;
const ZIP64_LOCATOR_SIZE = 20;

export const EOCD_SIZE = 22;
const EOCD_WINDOW = 66000;
const CENTRAL_SIZE = 46;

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

/** The length of the record at pos, or 0 when its lengths run past the directory's end. */
function recordLength(dv, pos, end) {
  const length = CENTRAL_SIZE + dv.getUint16(pos + 28, true) + dv.getUint16(pos + 30, true) + dv.getUint16(pos + 32, true);
  return pos + length > end ? 0 : length;
}

/** The entry that the record at pos describes, its local header moved by `shift`. */
function recordEntry(dv, pos, shift) {
  return {
    flags: dv.getUint16(pos + 8, true),
    method: dv.getUint16(pos + 10, true),
    crc: dv.getUint32(pos + 16, true),
    compSize: dv.getUint32(pos + 20, true),
    size: dv.getUint32(pos + 24, true),
    localOffset: dv.getUint32(pos + 42, true) + shift,
  };
}

/**
 * The entries by name (normalised). A directory of a hundred thousand records keeps where
 * each record is (./name-index.js); an entry is read from its record when asked for.
 */
class EntryTable {
  constructor(dv, index, shift) {
    this.dv = dv;
    this.index = index;
    this.shift = shift;
  }

  get size() {
    return this.index.size;
  }

  has(name) {
    return this.index.find(name) !== undefined;
  }

  get(name) {
    const pos = this.index.find(name);
    return pos === undefined ? undefined : recordEntry(this.dv, pos, this.shift);
  }

  /** The name that two records share once ASCII letter case is folded, or undefined. */
  get collision() {
    return this.index.collision;
  }

  /** The name of the first entry whose name differs from `name` only in ASCII letter case, or undefined. */
  caseFolded(name) {
    return this.index.findFolded(name);
  }

  keys() {
    return this.index.names()[Symbol.iterator]();
  }

  values() {
    return this.index.positions().map((pos) => recordEntry(this.dv, pos, this.shift))[Symbol.iterator]();
  }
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
  const index = new NameIndex(bytes, dv, count);
  let damaged = 0;
  let pos = found.start;
  // Up to the announced count of good records; damage is passed over up to the end record.
  for (let read = 0; read < count && pos >= 0 && pos < eocd;) {
    const length = isCentral(dv, pos) ? recordLength(dv, pos, eocd) : 0;
    if (!length) {
      damaged++;
      pos = nextSignature(dv, pos + 1, eocd);
      continue;
    }
    index.add(pos);
    read++;
    pos += length;
  }
  const shift = confirmedShift(dv, index.slots[0], found.shift);
  return { entries: new EntryTable(dv, index, shift), count, damaged, shift };
}

const SIG_LOCAL = 0x04034b50;
const isLocal = (dv, pos) => pos >= 0 && pos + 4 <= dv.byteLength && dv.getUint32(pos, true) === SIG_LOCAL;

// A directory found away from its recorded offset means either that the whole archive has
// moved (its local headers too) or that only the offset field is wrong: the first entry's
// local header tells which.
function confirmedShift(dv, first, shift) {
  if (!shift || first === undefined) return 0;
  const local = dv.getUint32(first + 42, true);
  return isLocal(dv, local + shift) || !isLocal(dv, local) ? shift : 0;
}
