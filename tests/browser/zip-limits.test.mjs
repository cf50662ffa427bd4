// The ZIP reader against crafted archives: entries that inflate past their declared size or
// the budgets, encrypted entries, altered bytes, moved or damaged directories, and XML parts
// in other encodings. Every failure is a Chinese message naming the entry.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { deflateRawSync } from 'node:zlib';
import { crc32, writeZip } from '../../tools/lib/zip-write.mjs';
import { LIMITS, megabytes } from '../../ui/js/limits.js';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => { ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

// 40 MB of spaces in about 40 KB: past the XML budget, and far past any small declared size.
const BOMB = deflateRawSync(Buffer.alloc(40 * 1024 * 1024, 0x20), { level: 9 });

/** Reads each name from the archive in the page: [bytes length or failure text]. */
function readAll(bytes, names, { limits, asText = false } = {}) {
  const url = ctx.serve(bytes, `z${Math.random().toString(36).slice(2)}.zip`);
  return ctx.page.evaluate(async ({ url, names, limits, asText }) => {
    const { LIMITS } = await import('/ui/js/limits.js');
    const saved = { ...LIMITS };
    Object.assign(LIMITS, limits);
    try {
      let z;
      try { z = await zip.openZip(await bytesOf(url)); } catch (e) { return { open: e.message }; }
      const out = [];
      for (const name of names) {
        try {
          const v = asText ? await z.text(name) : await z.read(name);
          out.push(asText ? v : v.length);
        } catch (e) { out.push(e.message); }
      }
      return out;
    } finally { Object.assign(LIMITS, saved); }
  }, { url, names, limits, asText });
}

test('bombs stop at the declared size or a budget, and the message names the entry', async () => {
  const bytes = writeZip([
    { name: 'Doc_0/Pages/Page_0/Content.xml', body: BOMB, size: 1000 },
    { name: 'Doc_0/Res/font.ttf', body: BOMB, size: 2 ** 31 },
    { name: 'OFD.xml', body: BOMB, size: 40 * 1024 * 1024, crc: 0 },
    { name: 'a.bin', data: Buffer.alloc(600 * 1024, 1) },
    { name: 'b.bin', data: Buffer.alloc(600 * 1024, 2) },
  ]);
  const r = await readAll(bytes, ['Doc_0/Pages/Page_0/Content.xml', 'Doc_0/Res/font.ttf', 'a.bin', 'b.bin', 'a.bin'], { limits: { packageBytes: 1024 * 1024 } });
  assert.deepEqual(r, [
    '条目 Doc_0/Pages/Page_0/Content.xml 解压后超过其声明的大小（1000 字节），已停止解压',
    `条目 Doc_0/Res/font.ttf 解压后有 2048 MB，超过单个条目 ${megabytes(LIMITS.entryBytes)} 的上限`,
    600 * 1024,
    'OFD 包解压后的数据超过 1 MB 的上限，条目 b.bin 未读取',
    600 * 1024,
  ]);
  assert.deepEqual(await readAll(bytes, ['OFD.xml'], { asText: true }), [`条目 OFD.xml 解压后有 40 MB，超过单个条目 ${megabytes(LIMITS.xmlEntryBytes)} 的上限`]);
});

test('damage is refused with Chinese messages; the decompressor\'s own words stay in the console', async () => {
  const text = 'x'.repeat(3000);
  const deflated = deflateRawSync(Buffer.from(text));
  const flipped = Buffer.from(text); flipped[10] = 0x79;
  const badBlock = Buffer.from(deflated); badBlock[0] = 0xff; // reserved block type
  const bytes = writeZip([
    { name: 'stored.xml', data: flipped, crc: crcOfText(text), method: 0 },
    { name: 'altered.xml', body: deflateRawSync(flipped), size: 3000, crc: crcOfText(text) },
    { name: 'bad-block.xml', body: badBlock, size: 3000 },
    { name: 'cut.xml', body: deflated.subarray(0, deflated.length - 4), size: 3000, crc: crcOfText(text) },
    { name: 'junk-after.xml', body: Buffer.concat([deflated, Buffer.from('junk')]), size: 3000, crc: crcOfText(text) },
    { name: 'short.xml', body: deflated, size: 4000, crc: crcOfText(text) },
    { name: 'secret.xml', data: text, flags: 0x0801 },
  ]);
  ctx.logs.length = 0;
  const r = await readAll(bytes, ['stored.xml', 'altered.xml', 'bad-block.xml', 'cut.xml', 'junk-after.xml', 'short.xml', 'secret.xml']);
  assert.deepEqual(r, [
    '条目 stored.xml 校验失败（CRC-32 不符），数据已损坏',
    '条目 altered.xml 校验失败（CRC-32 不符），数据已损坏',
    '条目 bad-block.xml 的压缩数据已损坏，无法解压',
    '条目 cut.xml 的压缩数据已损坏，无法解压',
    3000,
    '条目 short.xml 解压后比声明的大小短，数据已损坏',
    '条目 secret.xml 已加密，无法读取',
  ]);
  assert.ok(ctx.logs.some((l) => l.text.includes('bad-block.xml') && /[A-Za-z]{4}/.test(l.text.replace('bad-block.xml', ''))), 'the library detail is logged');
});

test('a moved or misplaced directory is still read; one that is nowhere gets a message of its own', async () => {
  const good = writeZip([{ name: 'OFD.xml', data: '<a/>' }, { name: 'b.xml', data: '<b/>' }]);
  const eocdOf = (b) => b.lastIndexOf(Buffer.from('PK\x05\x06'));
  const moved = Buffer.concat([Buffer.alloc(777, 0x2e), good]);
  const misplaced = Buffer.from(good);
  misplaced.writeUInt32LE(5, eocdOf(misplaced) + 16);
  misplaced.writeUInt32LE(3, eocdOf(misplaced) + 12);
  for (const bytes of [moved, misplaced]) assert.deepEqual(await readAll(bytes, ['OFD.xml', 'b.xml'], { asText: true }), ['<a/>', '<b/>']);
  const wrongOffset = Buffer.from(good);
  wrongOffset.writeUInt32LE(good.length + 100, eocdOf(good) + 16);
  assert.deepEqual(await readAll(wrongOffset, ['b.xml'], { asText: true }), ['<b/>']);
  const nowhere = Buffer.from(wrongOffset);
  nowhere.writeUInt32LE(3, eocdOf(good) + 12);
  assert.deepEqual(await readAll(nowhere, []), { open: 'ZIP 目录的位置不对，文件已损坏，无法读取其中的条目' });
  const allBroken = Buffer.from(good);
  for (let at = allBroken.indexOf(Buffer.from('PK\x01\x02')); at >= 0; at = allBroken.indexOf(Buffer.from('PK\x01\x02'), at + 1)) allBroken.writeUInt32LE(0, at);
  assert.deepEqual(await readAll(allBroken, []), { open: 'ZIP 目录已损坏，读不出任何条目' });
});

test('XML parts decode by their byte-order mark or declared encoding', async () => {
  const words = '中文发票 ￥12.30 — 𠀋';
  const decl = (enc) => `<?xml version="1.0" encoding="${enc}"?><t>${words}</t>`;
  const utf16 = (s, le) => { const b = Buffer.from(s, 'utf16le'); if (!le) b.swap16(); return b; };
  const cases = {
    'gb2312.xml': gb18030(decl('GB2312')),
    'gbk.xml': gb18030(decl('gbk')),
    'gb18030.xml': gb18030(decl('GB18030')),
    'utf16le-bom.xml': Buffer.concat([Buffer.from([0xff, 0xfe]), utf16(decl('UTF-16'), true)]),
    'utf16be-bom.xml': Buffer.concat([Buffer.from([0xfe, 0xff]), utf16(decl('UTF-16'), false)]),
    'utf16le-bare.xml': utf16(decl('UTF-16'), true),
    'utf8-bom.xml': Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(decl('UTF-8'))]),
    'undeclared.xml': Buffer.from(`<t>${words}</t>`),
  };
  const bytes = writeZip(Object.entries(cases).map(([name, data]) => ({ name, data })));
  const url = ctx.serve(bytes, 'enc.zip');
  const r = await ctx.page.evaluate(async ({ url, names }) => {
    const z = await zip.openZip(await bytesOf(url));
    const out = [];
    for (const n of names) out.push(ofd.parseXml(await z.text(n)).documentElement.textContent);
    return out;
  }, { url, names: Object.keys(cases) });
  assert.deepEqual(r, Object.keys(cases).map(() => words));
});

function crcOfText(s) {
  return crc32(Buffer.from(s));
}

// GB18030 bytes of a text: ASCII, the two-byte table (learnt from the decoder) and the
// four-byte form of characters beyond the BMP.
let twoByte = null;
function gb18030(text) {
  if (!twoByte) {
    twoByte = new Map();
    const dec = new TextDecoder('gb18030');
    for (let a = 0x81; a <= 0xfe; a++) for (let b = 0x40; b <= 0xfe; b++) if (b !== 0x7f) twoByte.set(dec.decode(Buffer.from([a, b])), [a, b]);
  }
  const out = [];
  for (const ch of text) {
    const cp = ch.codePointAt(0);
    if (cp < 0x80) out.push(cp);
    else if (cp >= 0x10000) {
      const i = cp - 0x10000;
      out.push(0x90 + Math.floor(i / 12600), 0x30 + (Math.floor(i / 1260) % 10), 0x81 + (Math.floor(i / 10) % 126), 0x30 + (i % 10));
    } else if (twoByte.has(ch)) out.push(...twoByte.get(ch));
    else throw new Error(`no GB18030 bytes for ${ch}`);
  }
  return Buffer.from(out);
}

test('an entry that failed on its own fault is not inflated again', async () => {
  const bytes = writeZip([{ name: 'bomb.xml', body: BOMB, size: 500 }]);
  const url = ctx.serve(bytes, 'again.zip');
  const r = await ctx.page.evaluate(async (url) => {
    const real = window.DecompressionStream;
    let made = 0;
    window.DecompressionStream = class extends real { constructor(f) { super(f); made++; } };
    try {
      const z = await zip.openZip(await bytesOf(url));
      const messages = [await failure(z.text('bomb.xml')), await failure(z.read('bomb.xml')), await failure(z.text('./bomb.xml'))];
      return { made, same: new Set(messages).size, message: messages[0] };
    } finally { window.DecompressionStream = real; }
  }, url);
  assert.deepEqual(r, { made: 1, same: 1, message: '条目 bomb.xml 解压后超过其声明的大小（500 字节），已停止解压' });
});
