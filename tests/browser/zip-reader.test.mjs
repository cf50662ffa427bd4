// The ZIP reader in Chromium: opening failures, names, duplicates, comments, methods,
// damaged directories, text decoding and the read cache.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeZip } from '../../tools/lib/zip-write.mjs';
import { breakCentralRecord } from '../support/ofd-fixture.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => { ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

/** Runs fn(handle or failure text, arg) in the page on the archive served at url. */
function withZip(bytes, fn, arg) {
  const url = ctx.serve(bytes, `z${Math.random().toString(36).slice(2)}.zip`);
  return ctx.page.evaluate(async ({ url, src, arg }) => {
    let handle;
    try { handle = await zip.openZip(await bytesOf(url)); } catch (e) { return { openError: e.message }; }
    return (0, eval)(`(${src})`)(handle, arg);
  }, { url, src: fn.toString(), arg });
}

const eocdOnly = (count = 0) => { const b = Buffer.alloc(22); b.writeUInt32LE(0x06054b50, 0); b.writeUInt16LE(count, 10); return b; };

test('opening fails with the reader\'s messages', async () => {
  const zip64 = eocdOnly(1); zip64.writeUInt32LE(0xffffffff, 16);
  const cases = [
    [Buffer.alloc(21), '文件太小，不是有效的 OFD 容器'],
    [eocdOnly(), 'OFD 容器为空'],
    [Buffer.alloc(100, 0x41), '未找到 ZIP 目录，文件可能已损坏或不是 OFD'],
    [zip64, '暂不支持 ZIP64 格式的 OFD'],
    [Buffer.concat([Buffer.from('PK\x05\x06'), Buffer.alloc(70000)]), '未找到 ZIP 目录，文件可能已损坏或不是 OFD'],
  ];
  for (const [bytes, message] of cases) {
    assert.deepEqual(await withZip(bytes, () => 'opened'), { openError: message });
  }
});

test('names are normalised, listed once in first position, the later duplicate wins, letter case matters only when both exist', async () => {
  const bytes = writeZip([
    { name: './Doc_0/Document.xml', data: 'first', method: 0 },
    { name: '/a.xml', data: 'A', method: 8 },
    { name: 'Doc_0\\Document.xml', data: 'second', method: 8 },
    { name: 'B.xml', data: 'b' },
    { name: 'DOC_0/Res/Image_4.JPEG', data: 'upper' },
    { name: 'c.xml', data: 'lower' },
    { name: 'C.xml', data: 'upper' },
  ]);
  const r = await withZip(bytes, async (z) => ({
    names: z.names(),
    doc: await z.text('Doc_0/Document.xml'),
    viaSlash: await z.text('/Doc_0/Document.xml'),
    a: await z.text('.\\a.xml'),
    cases: [await z.text('b.xml'), await z.text('Doc_0/Res/Image_4.JPEG'), await z.text('C.xml'), await z.text('c.xml'), z.has('doc_0/res/image_4.jpeg'), z.has('d.xml')],
  }));
  assert.deepEqual(r, {
    names: ['Doc_0/Document.xml', 'a.xml', 'B.xml', 'DOC_0/Res/Image_4.JPEG', 'c.xml', 'C.xml'], doc: 'second', viaSlash: 'second', a: 'A',
    cases: ['b', 'upper', 'upper', 'lower', true, false],
  });
});

test('two records of one name, once normalised and ASCII letter case folded, are a collision the handle names', async () => {
  const cases = [
    [['Doc_0/Document.xml', 'Doc_0/Document.xml'], 'Doc_0/Document.xml'],
    [['a', '/a'], 'a'],
    [['a\\b', 'a/b'], 'a/b'],
    [['./a', 'a'], 'a'],
    [['Doc_0/X.xml', 'doc_0/x.xml'], 'Doc_0/X.xml'],
    [['OFD.xml', 'Doc_0/页A.xml', 'b', 'Doc_0/页a.xml', 'B'], 'Doc_0/页A.xml'],
    // letters outside ASCII are not folded, whatever their case
    [['页Ä.xml', '页ä.xml'], undefined],
    [['\u212A.xml', 'k.xml', 'ǅ', 'ǆ'], undefined],
    [['Doc_0/', 'doc_0/', 'Doc_0/a.xml'], undefined],
  ];
  for (const [names, collision] of cases) {
    const bytes = writeZip(names.map((name, i) => ({ name, data: String(i) })));
    const r = await withZip(bytes, async (z) => ({ collision: z.collision, read: await z.text(z.names()[0]) }));
    assert.equal(r.collision, collision, names.join(' | '));
    assert.notEqual(r.read, undefined, 'the package still opens and reads');
  }
});

test('an archive of more than 65,535 entries: the ZIP64 end record gives the count, every entry is read', async () => {
  const entries = Array.from({ length: 70000 }, (_, i) => ({ name: `Pages/Page_${i}.xml`, data: String(i), method: 0 }));
  const r = await withZip(writeZip(entries), async (z) => ({
    count: z.names().length,
    last: await z.text('Pages/Page_69999.xml'),
    past16bits: await z.text('Pages/Page_65536.xml'),
  }));
  assert.deepEqual(r, { count: 70000, last: '69999', past16bits: '65536' });
});

test('an archive comment of 65,535 bytes still leaves the directory in reach', async () => {
  const bytes = writeZip([{ name: 'OFD.xml', data: 'x' }], { comment: Buffer.alloc(65535, 0x20) });
  assert.deepEqual(await withZip(bytes, async (z) => [z.names(), await z.text('OFD.xml')]), [['OFD.xml'], 'x']);
});

test('an unsupported method fails only reads of its own entry, and a failed read is not cached', async () => {
  const bytes = writeZip([
    { name: 'ok.xml', data: 'fine' },
    { name: 'Doc_0/b.bz2', data: 'BZh9', method: 0, methodField: 12 },
  ]);
  const r = await withZip(bytes, async (z) => {
    const fail = async (p) => { try { await p; return null; } catch (e) { return e.message; } };
    return { a: await fail(z.read('Doc_0/b.bz2')), b: await fail(z.text('/Doc_0/b.bz2')), cached: z.cache.has('Doc_0/b.bz2'), ok: await z.text('ok.xml') };
  });
  assert.deepEqual(r, { a: '不支持的压缩方式（编号 12）：Doc_0/b.bz2', b: '不支持的压缩方式（编号 12）：Doc_0/b.bz2', cached: false, ok: 'fine' });
});

test('a broken third central record loses only its own entry: the walk goes on at the next record', async () => {
  const bytes = breakCentralRecord(writeZip(['a', 'b', 'c', 'd'].map((n) => ({ name: `${n}.txt`, data: n }))), 2);
  assert.deepEqual(
    await withZip(bytes, async (z) => [z.names(), await z.text('b.txt'), (await z.read('c.txt')) === undefined, await z.text('d.txt'), z.damaged]),
    [['a.txt', 'b.txt', 'd.txt'], 'b', true, 'd', 1],
  );
});

test('text: byte-order marks dropped, empty entries empty, missing entries none, bad bytes replaced', async () => {
  const bytes = writeZip([
    { name: 'bom.xml', data: Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf]), Buffer.from('<a/>')]) },
    { name: 'empty.xml', data: '', method: 0 },
    { name: 'bad.txt', data: Buffer.from([0x61, 0xff, 0x62]), method: 0 },
    { name: '中文/页.xml', data: '页' },
  ]);
  const r = await withZip(bytes, async (z) => ({
    bom: await z.text('bom.xml'), empty: await z.text('empty.xml'), missing: (await z.text('nope')) === undefined,
    missingRead: (await z.read('nope')) === undefined, bad: await z.text('bad.txt'), cn: await z.text('中文/页.xml'),
  }));
  assert.deepEqual(r, { bom: '<a/>', empty: '', missing: true, missingRead: true, bad: 'a\ufffdb', cn: '页' });
});

test('reads are cached: the same bytes come back without decompressing again', async () => {
  const bytes = writeZip([{ name: 'big.xml', data: 'x'.repeat(50000) }]);
  const r = await withZip(bytes, async (z) => {
    const a = await z.read('big.xml');
    const real = window.DecompressionStream;
    let made = 0;
    window.DecompressionStream = class extends real { constructor(f) { super(f); made++; } };
    try {
      const b = await z.read('./big.xml');
      return { same: a === b, length: b.length, made };
    } finally { window.DecompressionStream = real; }
  });
  assert.deepEqual(r, { same: true, length: 50000, made: 0 });
});

test('damaged data fails the read of its entry, never the open, with a message naming the entry', async () => {
  const good = writeZip([{ name: 'a.xml', data: 'y'.repeat(1000), method: 8 }]);
  const central = good.lastIndexOf(Buffer.from('PK\x01\x02'));
  const corrupt = Buffer.from(good); corrupt[30 + 'a.xml'.length] = 0xff; // a reserved block type
  const truncated = Buffer.from(good); truncated.writeUInt32LE(0x7fffffff, central + 20);
  const badLocal = Buffer.from(good); badLocal.writeUInt32LE(0x7fffff00, central + 42);
  const cases = [[corrupt, /^条目 a\.xml 的压缩数据已损坏/], [truncated, /^条目 a\.xml 的数据越界/], [badLocal, /^条目 a\.xml 的本地文件头越界/]];
  for (const [bytes, message] of cases) {
    const r = await withZip(bytes, async (z) => { try { await z.read('a.xml'); return 'read'; } catch (e) { return e.message; } });
    assert.match(r, message);
  }
});
