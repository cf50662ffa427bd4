// Writes ZIP archives in Node for test fixtures, the sample document and generated
// documents. Entries are stored (method 0) or DEFLATE-compressed (method 8).
// This is a tool for making inputs; the page's own reader and writer live under ui/js.
import { deflateRawSync } from 'node:zlib';
import { crc32 } from '../../ui/js/exporter/crc32.js';

export { crc32 };

const toBytes = (v) => (typeof v === 'string' ? Buffer.from(v, 'utf8') : Buffer.from(v));

/**
 * entries: [{ name, data (string|bytes), method: 0|8 (default 8), rawName (bytes, optional),
 *             methodField (number written as the method, optional), and for crafted
 *             archives: body (the stored bytes as they are), size, crc, flags (the
 *             declared uncompressed size, CRC-32 and general-purpose flags) }]
 * options: { comment (string|bytes) }
 * Returns a Buffer.
 */
export function writeZip(entries, { comment = '' } = {}) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const e of entries) {
    const name = e.rawName ? Buffer.from(e.rawName) : Buffer.from(e.name, 'utf8');
    const data = toBytes(e.data ?? '');
    const method = e.method ?? 8;
    const body = e.body ? Buffer.from(e.body) : method === 8 ? deflateRawSync(data) : data;
    const methodField = e.methodField ?? method;
    const crc = e.crc ?? crc32(data);
    const size = e.size ?? data.length;
    const flags = e.flags ?? 0x0800;
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(flags, 6);
    local.writeUInt16LE(methodField, 8);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(body.length, 18);
    local.writeUInt32LE(size, 22);
    local.writeUInt16LE(name.length, 26);
    locals.push(local, name, body);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(flags, 8);
    central.writeUInt16LE(methodField, 10);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(body.length, 20);
    central.writeUInt32LE(size, 24);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt32LE(offset, 42);
    centrals.push(central, name);
    offset += 30 + name.length + body.length;
  }
  const cd = Buffer.concat(centrals);
  const commentBytes = toBytes(comment);
  const count = Math.min(entries.length, 0xffff);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(count, 8);
  end.writeUInt16LE(count, 10);
  end.writeUInt32LE(cd.length, 12);
  end.writeUInt32LE(offset, 16);
  end.writeUInt16LE(commentBytes.length, 20);
  const zip64 = entries.length >= 0xffff ? zip64End(entries.length, cd.length, offset) : [];
  return Buffer.concat([...locals, cd, ...zip64, end, commentBytes]);
}

/**
 * The ZIP64 end record and its locator, for an archive of 65,535 entries or more (the
 * plain end record's count then says 0xFFFF). Sizes and offsets stay within 32 bits.
 */
function zip64End(count, cdSize, cdOffset) {
  const record = Buffer.alloc(56);
  record.writeUInt32LE(0x06064b50, 0);
  record.writeBigUInt64LE(44n, 4);
  record.writeUInt16LE(45, 12);
  record.writeUInt16LE(45, 14);
  record.writeBigUInt64LE(BigInt(count), 24);
  record.writeBigUInt64LE(BigInt(count), 32);
  record.writeBigUInt64LE(BigInt(cdSize), 40);
  record.writeBigUInt64LE(BigInt(cdOffset), 48);
  const locator = Buffer.alloc(20);
  locator.writeUInt32LE(0x07064b50, 0);
  locator.writeBigUInt64LE(BigInt(cdOffset + cdSize), 8);
  locator.writeUInt32LE(1, 16);
  return [record, locator];
}
