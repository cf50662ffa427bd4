// The stored ZIP writer: exact layout, CRC-32, DOS clock fields, refused input, and
// archives checked by independent readers (unzip, Python's zipfile).
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildZipBlob, dosDateTime } from '../../ui/js/exporter/zip-writer.js';
import { crc32, CRC_TABLE } from '../../ui/js/exporter/crc32.js';

const CLOCK = new Date(2024, 4, 31, 14, 17, 33); // local time
const bytesOf = async (blob) => new Uint8Array(await blob.arrayBuffer());
const u16 = (b, o) => b[o] | (b[o + 1] << 8);
const u32 = (b, o) => (b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (b[o + 3] << 24)) >>> 0;

describe('CRC-32', () => {
  test('table and known check values', () => {
    assert.equal(CRC_TABLE[0], 0);
    assert.equal(CRC_TABLE[1], 0x77073096);
    assert.equal(CRC_TABLE[255], 0x2d02ef8d);
    const cases = [['', 0], ['a', 0xe8b7be43], ['123456789', 0xcbf43926], ['The quick brown fox jumps over the lazy dog', 0x414fa339]];
    for (const [text, want] of cases) assert.equal(crc32(new TextEncoder().encode(text)), want, text);
  });

  test('eight bytes a step agree with the bit-by-bit definition at every length and offset', () => {
    const bitwise = (b) => {
      let c = 0xffffffff;
      for (const byte of b) { c ^= byte; for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1; }
      return (c ^ 0xffffffff) >>> 0;
    };
    const bytes = randomBytes(4099);
    for (const [start, end] of [[0, 4099], [1, 4099], [3, 11], [5, 12], [0, 7], [2, 2], [4000, 4099]]) {
      const slice = bytes.subarray(start, end);
      assert.equal(crc32(slice), bitwise(slice), `${start}..${end}`);
    }
  });
});

describe('DOS time and date', () => {
  test('fields for clock readings', () => {
    const cases = [
      [new Date(2026, 11, 14, 23, 59, 59), (23 << 11) | (59 << 5) | 29, (46 << 9) | (12 << 5) | 14],
      [new Date(1980, 0, 1, 0, 0, 0), 0, (1 << 5) | 1],
      [new Date(2107, 11, 31, 12, 30, 1), (12 << 11) | (30 << 5) | 0, (127 << 9) | (12 << 5) | 31],
    ];
    for (const [clock, time, date] of cases) assert.deepEqual(dosDateTime(clock), { time, date }, String(clock));
  });

  test('a clock outside 1980-2107 is refused', () => {
    for (const year of [1979, 2108, 1970]) {
      assert.throws(() => buildZipBlob([], new Date(year, 5, 1)), /1980-2107/, String(year));
    }
  });
});

describe('archive layout', () => {
  test('an empty list gives the 22-byte end record alone', async () => {
    const b = await bytesOf(buildZipBlob([], CLOCK));
    assert.deepEqual([...b], [0x50, 0x4b, 0x05, 0x06, ...new Array(18).fill(0)]);
    assert.equal(buildZipBlob([]).type, 'application/zip');
  });

  test('two 1000-byte entries with Chinese names: 2246 bytes at the documented offsets', async () => {
    const content = (seed) => Uint8Array.from({ length: 1000 }, (_, i) => (i * seed) & 0xff);
    const entries = [{ name: '文档-第1页.png', bytes: content(7) }, { name: '文档-第2页.png', bytes: content(13) }];
    const b = await bytesOf(buildZipBlob(entries, CLOCK));
    assert.equal(b.length, 2246);
    const { time, date } = dosDateTime(CLOCK);
    for (const [i, local, data, central] of [[0, 0, 48, 2096], [1, 1048, 1096, 2160]]) {
      const e = entries[i];
      const name = new TextEncoder().encode(e.name);
      assert.equal(name.length, 18);
      assert.equal(u32(b, local), 0x04034b50);
      assert.deepEqual([u16(b, local + 4), u16(b, local + 6), u16(b, local + 8)], [20, 0x0800, 0]);
      assert.deepEqual([u16(b, local + 10), u16(b, local + 12)], [time, date]);
      assert.deepEqual([u32(b, local + 14), u32(b, local + 18), u32(b, local + 22)], [crc32(e.bytes), 1000, 1000]);
      assert.deepEqual([u16(b, local + 26), u16(b, local + 28)], [18, 0]);
      assert.deepEqual(b.subarray(local + 30, data), name);
      assert.deepEqual(b.subarray(data, data + 1000), e.bytes);
      assert.equal(u32(b, central), 0x02014b50);
      assert.deepEqual([u16(b, central + 4), u16(b, central + 6), u16(b, central + 8), u16(b, central + 10)], [20, 20, 0x0800, 0]);
      assert.deepEqual([u16(b, central + 12), u16(b, central + 14), u32(b, central + 16)], [time, date, crc32(e.bytes)]);
      assert.deepEqual([u32(b, central + 20), u32(b, central + 24), u16(b, central + 28)], [1000, 1000, 18]);
      assert.deepEqual(b.subarray(central + 30, central + 42), new Uint8Array(12));
      assert.equal(u32(b, central + 42), local);
      assert.deepEqual(b.subarray(central + 46, central + 64), name);
    }
    assert.equal(u32(b, 2224), 0x06054b50);
    assert.deepEqual([u16(b, 2228), u16(b, 2230), u16(b, 2232), u16(b, 2234)], [0, 0, 2, 2]);
    assert.deepEqual([u32(b, 2236), u32(b, 2240), u16(b, 2244)], [128, 2096, 0]);
  });

  test('an empty entry has CRC 0 and sizes 0', async () => {
    const b = await bytesOf(buildZipBlob([{ name: 'a', bytes: new Uint8Array(0) }], CLOCK));
    assert.deepEqual([u32(b, 14), u32(b, 18), u32(b, 22)], [0, 0, 0]);
    assert.equal(b.length, 31 + 47 + 22);
  });
});

describe('input beyond the format is refused, not written wrongly', () => {
  const empty = new Uint8Array(0);
  const huge = (length) => ({ length }); // reports a size without holding the bytes
  const cases = [
    ['65,536 entries', () => Array.from({ length: 65536 }, (_, i) => ({ name: `${i}.png`, bytes: empty })), /条目过多/],
    ['an entry of 4 GiB', () => [{ name: 'big.png', bytes: huge(2 ** 32) }], /条目过大/],
    ['an archive of 4 GiB', () => [{ name: 'a.png', bytes: huge(2 ** 31) }, { name: 'b.png', bytes: huge(2 ** 31 - 10) }], /压缩包过大/],
    ['a name of 65,536 bytes', () => [{ name: 'x'.repeat(65536), bytes: empty }], /名称过长/],
  ];
  for (const [what, entries, message] of cases) {
    test(what, () => assert.throws(() => buildZipBlob(entries(), CLOCK), message));
  }

  test('65,535 entries are still written', async () => {
    const entries = Array.from({ length: 65535 }, (_, i) => ({ name: `${i}`, bytes: empty }));
    const b = await bytesOf(buildZipBlob(entries, CLOCK));
    assert.equal(u16(b, b.length - 12), 65535);
  });
});

test('unzip and Python zipfile accept the archive: UTF-8 names, CRCs, contents, clock', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'lumvo-zip-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const entries = [
    { name: '报告-第1页.png', bytes: Uint8Array.from({ length: 5000 }, (_, i) => (i * 31 + 7) & 0xff) },
    { name: '报告-第2页.png', bytes: new Uint8Array(0) },
    { name: 'plain name.txt', bytes: new TextEncoder().encode('hello\n') },
  ];
  const file = join(dir, 'out.zip');
  writeFileSync(file, await bytesOf(buildZipBlob(entries, CLOCK)));
  const unzip = execFileSync('unzip', ['-t', file], { encoding: 'utf8' });
  assert.match(unzip, /No errors detected/);
  const py = execFileSync('python3', ['-c', `
import json, sys, zipfile, zlib
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({'bad': z.testzip(), 'items': [
  {'name': i.filename, 'utf8': bool(i.flag_bits & 0x800), 'crc': i.CRC, 'method': i.compress_type,
   'dt': list(i.date_time), 'data_crc': zlib.crc32(z.read(i)), 'size': i.file_size} for i in z.infolist()]}))
`, file], { encoding: 'utf8' });
  const r = JSON.parse(py);
  assert.equal(r.bad, null);
  assert.deepEqual(r.items.map((i) => i.name), entries.map((e) => e.name));
  r.items.forEach((item, k) => {
    const want = crc32(entries[k].bytes);
    assert.deepEqual([item.utf8, item.method, item.crc, item.data_crc, item.size], [true, 0, want, want, entries[k].bytes.length]);
    assert.deepEqual(item.dt, [2024, 5, 31, 14, 17, 32]);
  });
});
