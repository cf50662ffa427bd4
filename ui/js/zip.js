// Read access to the entries of a ZIP archive held in memory (OFD packages): stored and
// DEFLATE entries, decompressed lazily by the web view's "deflate-raw" stream, each checked
// against its declared size, its CRC-32 and the package's budgets (../limits.js).

import { LIMITS, megabytes } from './limits.js';
import { crc32 } from './exporter/crc32.js';
import { EOCD_SIZE, findEocd, normalize, readDirectory, SIG_CENTRAL, SIG_EOCD } from './zip/directory.js';
import { inflateBounded } from './zip/inflate.js';
import { decodeTextInTurns } from './zip/text.js';

export { normalize, SIG_CENTRAL, SIG_EOCD };

const SIG_LOCAL = 0x04034b50;

function view(bytes) {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

/**
 * Opens an archive; yields the handle { names, has, read, text, entries, cache, damaged,
 * collision }. `collision` is the first entry name that two records share once ASCII letter
 * case is folded (undefined when none do): which record a reader takes is then a matter of
 * choice, so what is shown may not be what a signature covers.
 */
export async function openZip(buffer) {
  const bytes = buffer instanceof Uint8Array ? buffer : new Uint8Array(buffer);
  if (bytes.length < EOCD_SIZE) throw new Error('文件太小，不是有效的 OFD 容器');
  const dv = view(bytes);
  const eocd = findEocd(dv);
  if (eocd < 0) throw new Error('未找到 ZIP 目录，文件可能已损坏或不是 OFD');
  if (dv.getUint32(eocd + 16, true) === 0xffffffff) throw new Error('暂不支持 ZIP64 格式的 OFD');
  const dir = readDirectory(bytes, dv, eocd);
  if (!dir) throw new Error('ZIP 目录的位置不对，文件已损坏，无法读取其中的条目');
  if (dir.shift) console.warn('ZIP 目录', `整个容器偏移了 ${dir.shift} 字节，已按偏移读取`);
  if (dir.damaged) console.warn('ZIP 目录', `跳过了 ${dir.damaged} 条损坏的目录记录`);
  if (dir.entries.collision !== undefined) console.warn('ZIP 目录', `有重名的条目：${dir.entries.collision}`);
  if (dir.entries.size === 0) throw new Error(dir.count === 0 ? 'OFD 容器为空' : 'ZIP 目录已损坏，读不出任何条目');
  return makeHandle(bytes, dv, dir);
}

/** The stored bytes of an entry, located through its local header. */
function rawData(bytes, dv, entry, name) {
  const local = entry.localOffset;
  if (local < 0 || local + 30 > bytes.length) throw new RangeError(`条目 ${name} 的本地文件头越界，文件可能不完整`);
  if (dv.getUint32(local, true) !== SIG_LOCAL) throw new Error(`条目 ${name} 的本地文件头已损坏`);
  const start = local + 30 + dv.getUint16(local + 26, true) + dv.getUint16(local + 28, true);
  if (start + entry.compSize > bytes.length) throw new RangeError(`条目 ${name} 的数据越界，文件可能不完整`);
  return bytes.subarray(start, start + entry.compSize);
}

async function decompress(raw, entry, name) {
  if (entry.method === 0) {
    if (raw.length !== entry.size) throw new Error(`条目 ${name} 的大小与目录记录不符，数据已损坏`);
    return raw.slice();
  }
  const { bytes, over, error } = await inflateBounded(raw, entry.size);
  if (over) throw new Error(`条目 ${name} 解压后超过其声明的大小（${entry.size} 字节），已停止解压`);
  if (error) console.warn('ZIP 解压', name, String(error?.message ?? error));
  // A stream that complains only after giving every declared byte (junk after its end) is
  // judged by the checksum below.
  if (bytes.length !== entry.size) {
    throw new Error(error ? `条目 ${name} 的压缩数据已损坏，无法解压` : `条目 ${name} 解压后比声明的大小短，数据已损坏`);
  }
  return bytes;
}

function makeHandle(bytes, dv, { entries, damaged }) {
  const cache = new Map();
  const pending = new Map();
  let used = 0; // decompressed bytes cached or being read
  // Packages made on case-insensitive file systems name an entry "DOC_0/Res/a.jpg" and
  // refer to it as "Doc_0/Res/a.jpg": an exact name wins, otherwise the first entry whose
  // name differs only in letter case is taken.
  const lookup = (name) => {
    const key = normalize(name);
    return entries.has(key) ? key : entries.caseFolded(key);
  };

  // An entry's own fault fails every read of it alike: it is remembered, so that a bomb or a
  // damaged entry is inflated once, not again for the page, its thumbnail and each retry.
  // Only the package budget depends on what else was read, and is asked again each time.
  const failed = new Map();

  function admit(entry, key, limit) {
    if (entry.flags & 1) throw new Error(`条目 ${key} 已加密，无法读取`);
    if (entry.method !== 0 && entry.method !== 8) throw new Error(`不支持的压缩方式（编号 ${entry.method}）：${key}`);
    if (entry.size > limit) throw new Error(`条目 ${key} 解压后有 ${megabytes(entry.size)}，超过单个条目 ${megabytes(limit)} 的上限`);
    if (used + entry.size > LIMITS.packageBytes) throw Object.assign(new Error(`OFD 包解压后的数据超过 ${megabytes(LIMITS.packageBytes)} 的上限，条目 ${key} 未读取`), { budget: true });
  }

  async function load(entry, key) {
    const out = await decompress(rawData(bytes, dv, entry, key), entry, key);
    if (crc32(out) !== entry.crc) throw new Error(`条目 ${key} 校验失败（CRC-32 不符），数据已损坏`);
    return out;
  }

  async function readEntry(key, limit) {
    if (failed.has(key)) throw failed.get(key);
    const entry = entries.get(key);
    try {
      admit(entry, key, limit);
    } catch (err) {
      if (!err.budget && entry.size <= limit) failed.set(key, err);
      throw err;
    }
    used += entry.size;
    try {
      const out = await load(entry, key);
      cache.set(key, out);
      return out;
    } catch (err) {
      used -= entry.size;
      failed.set(key, err);
      throw err;
    }
  }

  /** The entry's bytes, or undefined when there is none; fails beyond `limit` bytes. */
  function read(name, limit = LIMITS.entryBytes) {
    const key = lookup(name);
    if (key === undefined) return Promise.resolve(undefined);
    if (cache.has(key)) return Promise.resolve(cache.get(key));
    if (!pending.has(key)) {
      const job = readEntry(key, limit).finally(() => pending.delete(key));
      pending.set(key, job);
    }
    return pending.get(key);
  }

  async function text(name) {
    const data = await read(name, LIMITS.xmlEntryBytes);
    return data === undefined ? undefined : decodeTextInTurns(data);
  }

  return {
    entries,
    cache,
    damaged,
    collision: entries.collision,
    names: () => [...entries.keys()],
    has: (name) => lookup(name) !== undefined,
    read,
    text,
  };
}
