// Read access to the entries of a ZIP archive held in memory (OFD packages):
// stored and DEFLATE entries, decompressed lazily by the web view's "deflate-raw" stream.

export const SIG_EOCD = 0x06054b50;
export const SIG_CENTRAL = 0x02014b50;

const EOCD_SIZE = 22;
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

function view(bytes) {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

function checkRange(bytes, start, length, what) {
  if (start < 0 || start + length > bytes.length) {
    throw new RangeError(`ZIP 数据越界：${what}`);
  }
}

function findEocd(dv, size) {
  const low = Math.max(0, size - EOCD_WINDOW);
  for (let pos = size - EOCD_SIZE; pos >= low; pos--) {
    if (dv.getUint32(pos, true) === SIG_EOCD) return pos;
  }
  return -1;
}

function readEntries(bytes, dv, count, start) {
  const entries = new Map();
  let pos = start;
  for (let i = 0; i < count; i++) {
    if (pos + CENTRAL_SIZE > bytes.length || dv.getUint32(pos, true) !== SIG_CENTRAL) break;
    const method = dv.getUint16(pos + 10, true);
    const compSize = dv.getUint32(pos + 20, true);
    const n = dv.getUint16(pos + 28, true);
    const e = dv.getUint16(pos + 30, true);
    const c = dv.getUint16(pos + 32, true);
    const localOffset = dv.getUint32(pos + 42, true);
    checkRange(bytes, pos + CENTRAL_SIZE, n, '文件名');
    const name = normalize(decodeName(bytes.subarray(pos + CENTRAL_SIZE, pos + CENTRAL_SIZE + n)));
    checkRange(bytes, localOffset + 26, 4, `本地文件头 ${name}`);
    const dataStart = localOffset + 30 + dv.getUint16(localOffset + 26, true) + dv.getUint16(localOffset + 28, true);
    entries.set(name, { method, compSize, dataStart });
    pos += CENTRAL_SIZE + n + e + c;
  }
  return entries;
}

// Writing into the stream directly costs a fraction of going through Blob and Response.
async function inflateRaw(data) {
  const stream = new DecompressionStream('deflate-raw');
  const writer = stream.writable.getWriter();
  writer.write(data).catch(() => {});
  writer.close().catch(() => {});
  const reader = stream.readable.getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(value);
    length += value.length;
  }
  if (parts.length === 1) return parts[0];
  const out = new Uint8Array(length);
  let at = 0;
  for (const p of parts) { out.set(p, at); at += p.length; }
  return out;
}

/** Opens an archive; yields the handle { names, has, read, text, entries, cache }. */
export async function openZip(buffer) {
  const bytes = buffer instanceof Uint8Array ? buffer : new Uint8Array(buffer);
  if (bytes.length < EOCD_SIZE) throw new Error('文件太小，不是有效的 OFD 容器');
  const dv = view(bytes);
  const eocd = findEocd(dv, bytes.length);
  if (eocd < 0) throw new Error('未找到 ZIP 目录，文件可能已损坏或不是 OFD');
  const count = dv.getUint16(eocd + 10, true);
  const cdOffset = dv.getUint32(eocd + 16, true);
  if (cdOffset === 0xffffffff) throw new Error('暂不支持 ZIP64 格式的 OFD');
  const entries = readEntries(bytes, dv, count, cdOffset);
  if (entries.size === 0) throw new Error('OFD 容器为空');
  return makeHandle(bytes, entries);
}

// Packages made on case-insensitive file systems name an entry "DOC_0/Res/a.jpg" and
// refer to it as "Doc_0/Res/a.jpg": an exact name wins, otherwise the first entry whose
// name differs only in letter case is taken.
function caseFolded(entries) {
  const folded = new Map();
  for (const name of entries.keys()) {
    const k = name.toLowerCase();
    if (!folded.has(k)) folded.set(k, name);
  }
  return folded;
}

function makeHandle(bytes, entries) {
  const cache = new Map();
  let folded = null; // built at the first miss
  const lookup = (name) => {
    const key = normalize(name);
    if (entries.has(key)) return key;
    folded ||= caseFolded(entries);
    return folded.get(key.toLowerCase());
  };

  async function read(name) {
    const key = lookup(name);
    if (key === undefined) return undefined;
    if (cache.has(key)) return cache.get(key);
    const entry = entries.get(key);
    checkRange(bytes, entry.dataStart, entry.compSize, `条目数据 ${key}`);
    const raw = bytes.subarray(entry.dataStart, entry.dataStart + entry.compSize);
    let out;
    if (entry.method === 0) out = raw.slice();
    else if (entry.method === 8) out = await inflateRaw(raw);
    else throw new Error(`不支持的压缩方式（method=${entry.method}）：${key}`);
    cache.set(key, out);
    return out;
  }

  async function text(name) {
    const data = await read(name);
    if (data === undefined) return undefined;
    const s = utf8.decode(data);
    return s.charCodeAt(0) === 0xfeff ? s.slice(1) : s;
  }

  return {
    entries,
    cache,
    names: () => [...entries.keys()],
    has: (name) => lookup(name) !== undefined,
    read,
    text,
  };
}
