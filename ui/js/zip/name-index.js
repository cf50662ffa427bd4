// Finding a central directory record by entry name without a string per name: a package of
// a hundred thousand pages would otherwise decode a hundred thousand names before its first
// page. Each record's name is hashed from its bytes as the entry name it stands for (a
// backslash read as "/", leading "./" runs and one leading "/" left out, as `normalize`
// does); a name asked for is hashed alike and compared byte for byte. Names with bytes
// outside ASCII are decoded and kept in their normalised UTF-8 form, so that they compare
// as the decoded names would. A second table holds names with ASCII letter case folded (and
// nothing else: "Ä" and "ä" stay two names), for packages that refer to "DOC_0/…" as
// "Doc_0/…"; the first record of a folded name is kept.
//
// Two records whose names fold to the same name make a package whose content depends on
// which of them a reader takes: the first such name is kept as `collision` (a folder's name,
// which holds nothing to read, aside).

const CENTRAL_SIZE = 46;
const SLASH = 0x2f;
const BACKSLASH = 0x5c;
const DOT = 0x2e;
const encoder = new TextEncoder();
const utf8 = new TextDecoder('utf-8');

const isSlash = (b) => b === SLASH || b === BACKSLASH;
const asSlash = (b) => (b === BACKSLASH ? SLASH : b);
const lower = (b) => (b >= 0x41 && b <= 0x5a ? b + 32 : b);

/** Entry name normalisation: backslashes to "/", leading "./" runs and one leading "/" removed. */
export function normalize(name) {
  let n = String(name);
  if (n.includes('\\')) n = n.replace(/\\/g, '/');
  while (n.startsWith('./')) n = n.slice(2);
  if (n.startsWith('/')) n = n.slice(1);
  return n;
}

/** Where the normalised name starts within the name bytes [from, to). */
function nameStart(bytes, from, to) {
  let at = from;
  while (at + 1 < to && bytes[at] === DOT && isSlash(bytes[at + 1])) at += 2;
  if (at < to && isSlash(bytes[at])) at++;
  return at;
}

const FNV_OFFSET = 0x811c9dc5;
const FNV_PRIME = 0x01000193;
const SMALL = 0x3fffffff; // hashes kept small integers
const MAX_PRESIZED = 1 << 18; // names a table is made ready for at once (a crafted count asks for more)

// FNV-1a over the name's bytes as compared.
function hashOf(bytes, from, to) {
  let h = FNV_OFFSET;
  for (let i = from; i < to; i++) h = Math.imul(h ^ asSlash(bytes[i]), FNV_PRIME);
  return h & SMALL;
}

function foldedHashOf(bytes, from, to) {
  let h = FNV_OFFSET;
  for (let i = from; i < to; i++) h = Math.imul(h ^ lower(asSlash(bytes[i])), FNV_PRIME);
  return h & SMALL;
}

/** Whether a[aFrom, aTo) and b[bFrom, bTo) are the same name (`fold`: ASCII letter case aside). */
function sameBytes(a, aFrom, aTo, b, bFrom, bTo, fold) {
  if (aTo - aFrom !== bTo - bFrom) return false;
  for (let i = aFrom, k = bFrom; i < aTo; i++, k++) {
    const x = asSlash(a[i]);
    const y = asSlash(b[k]);
    if (x !== y && (!fold || lower(x) !== lower(y))) return false;
  }
  return true;
}

/**
 * An open-addressing table from a hash to the slots (indexes of distinct names) that have
 * it: `cells` holds slot + 1, 0 for an empty cell; it doubles at half full.
 */
class SlotTable {
  constructor(hashes, expected) {
    this.hashes = hashes; // the hash of each slot
    this.cells = new Int32Array(2 ** Math.ceil(Math.log2(Math.max(512, 2 * expected) + 1)));
    this.count = 0;
  }

  /** The first slot with `hash` for which `index.matches(slot, a, b, c)` holds, or -1. */
  find(hash, index, a, b, c) {
    const { cells, hashes } = this;
    const mask = cells.length - 1;
    for (let i = hash & mask; cells[i]; i = (i + 1) & mask) {
      const slot = cells[i] - 1;
      if (hashes[slot] === hash && index.matches(this, slot, a, b, c)) return slot;
    }
    return -1;
  }

  add(slot) {
    if (2 * (this.count + 1) > this.cells.length) this.grow();
    this.place(slot);
    this.count++;
  }

  place(slot) {
    const mask = this.cells.length - 1;
    let i = this.hashes[slot] & mask;
    while (this.cells[i]) i = (i + 1) & mask;
    this.cells[i] = slot + 1;
  }

  grow() {
    const old = this.cells;
    this.cells = new Int32Array(old.length * 2);
    for (let i = 0; i < old.length; i++) if (old[i]) this.place(old[i] - 1);
  }
}

function isAscii(bytes, from, to) {
  let any = 0;
  for (let i = from; i < to; i++) any |= bytes[i];
  return any < 0x80;
}

export class NameIndex {
  /** `expected`: how many names are announced, to size the tables once (they grow past it). */
  constructor(bytes, dv, expected = 0) {
    this.bytes = bytes;
    this.dv = dv;
    this.slots = []; // record position of each distinct name, the last record of it
    this.firstOf = []; // the first record of each distinct name: the names' order
    this.hashes = [];
    this.foldedHashes = [];
    const sized = Math.min(expected, MAX_PRESIZED);
    this.exact = new SlotTable(this.hashes, sized);
    this.folded = new SlotTable(this.foldedHashes, sized);
    this.spelled = new Map(); // record position → normalised UTF-8 bytes, for names outside ASCII
    /** The name two records share once ASCII letter case is folded (the first such pair's, as the earlier record spells it). */
    this.collision = undefined;
  }

  get size() {
    return this.slots.length;
  }

  /** The record's name bytes as compared: [bytes, from, to]. */
  nameOf(pos) {
    const own = this.spelled.get(pos);
    if (own) return [own, 0, own.length];
    const from = pos + CENTRAL_SIZE;
    const to = from + this.dv.getUint16(pos + 28, true);
    return [this.bytes, nameStart(this.bytes, from, to), to];
  }

  /**
   * Adds the record at `pos`; a later record of a name already there takes its place. A
   * hundred thousand calls make no object each: names are compared where they lie.
   */
  add(pos) {
    const from = pos + CENTRAL_SIZE;
    const to = from + this.dv.getUint16(pos + 28, true);
    if (!isAscii(this.bytes, from, to)) {
      this.addSpelled(pos, normalize(utf8.decode(this.bytes.subarray(from, to))));
      return;
    }
    const start = nameStart(this.bytes, from, to);
    this.addName(pos, this.bytes, start, to, hashOf(this.bytes, start, to), foldedHashOf(this.bytes, start, to));
  }

  addSpelled(pos, name) {
    const own = encoder.encode(name);
    this.spelled.set(pos, own);
    this.addName(pos, own, 0, own.length, hashOf(own, 0, own.length), foldedHashOf(own, 0, own.length));
  }

  addName(pos, bytes, start, end, hash, foldedHash) {
    const same = this.exact.find(hash, this, bytes, start, end);
    if (same >= 0) {
      this.collided(same, bytes, start, end);
      this.slots[same] = pos;
      return;
    }
    const slot = this.slots.length;
    this.slots.push(pos);
    this.firstOf.push(pos);
    this.hashes.push(hash);
    this.foldedHashes.push(foldedHash);
    this.exact.add(slot);
    // the first record of a folded name is the one found by it
    const found = this.folded.find(foldedHash, this, bytes, start, end);
    if (found < 0) this.folded.add(slot);
    else this.collided(found, bytes, start, end);
  }

  /**
   * Notes the first collision: the name of `slot`, met again as the bytes [start, end). A
   * folder (a name ending in "/", or none) holds nothing to read and collides with nothing.
   */
  collided(slot, bytes, start, end) {
    if (this.collision !== undefined || start === end || bytes[end - 1] === SLASH || bytes[end - 1] === BACKSLASH) return;
    this.collision = this.nameAt(this.firstOf[slot]);
  }

  /**
   * Whether the name of `slot` is the bytes [from, to) of `bytes`: exactly when `table` holds
   * the exact names, else with ASCII letter case folded.
   */
  matches(table, slot, bytes, from, to) {
    const [name, start, end] = this.nameOf(this.firstOf[slot]);
    return sameBytes(name, start, end, bytes, from, to, table !== this.exact);
  }

  /** The record position of a normalised entry name, or undefined. */
  find(name) {
    const bytes = encoder.encode(name);
    const slot = this.exact.find(hashOf(bytes, 0, bytes.length), this, bytes, 0, bytes.length);
    return slot < 0 ? undefined : this.slots[slot];
  }

  /** The name of the first entry whose name differs from `name` only in ASCII letter case, or undefined. */
  findFolded(name) {
    const bytes = encoder.encode(name);
    const slot = this.folded.find(foldedHashOf(bytes, 0, bytes.length), this, bytes, 0, bytes.length);
    return slot < 0 ? undefined : this.nameAt(this.firstOf[slot]);
  }

  /** The entry name of the record at `pos`. */
  nameAt(pos) {
    const from = pos + CENTRAL_SIZE;
    return normalize(utf8.decode(this.bytes.subarray(from, from + this.dv.getUint16(pos + 28, true))));
  }

  /** The distinct names, in the order of their first records. */
  names() {
    return this.firstOf.map((pos) => this.nameAt(pos));
  }

  /** The record position of each distinct name, in the names' order. */
  positions() {
    return this.slots.slice();
  }
}
