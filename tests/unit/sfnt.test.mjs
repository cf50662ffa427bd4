// Font repair: the rebuilt directory, layout and checksums, the cmap patches, the fonts
// that must pass through untouched, and the @font-face rules for export.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { rebuildSfnt, patchCmap } from '../../ui/js/ofd/sfnt.js';
import { buildFontCSS } from '../../ui/js/ofd/fonts.js';
import { buildTtf, writeSfnt, sfntChecksum, box } from '../../tools/lib/ttf-build.mjs';

const bytes = (...words) => Uint8Array.from(words);
const u16 = (v) => [(v >> 8) & 0xff, v & 0xff];
const u32 = (v) => [(v >>> 24) & 0xff, (v >>> 16) & 0xff, (v >>> 8) & 0xff, v & 0xff];
const head = () => Uint8Array.from({ length: 54 }, (_, i) => (i < 8 ? i + 1 : i === 8 ? 0xaa : 0x10));
const maxp = (glyphs) => bytes(...u32(0x00010000), ...u16(glyphs));

/** The table directory of a font: [{ tag, checkSum, offset, length }]. */
function directory(font) {
  const dv = new DataView(font.buffer, font.byteOffset, font.byteLength);
  return Array.from({ length: dv.getUint16(4) }, (_, i) => {
    const r = 12 + 16 * i;
    const tag = String.fromCharCode(...font.subarray(r, r + 4));
    return { tag, checkSum: dv.getUint32(r + 4), offset: dv.getUint32(r + 8), length: dv.getUint32(r + 12) };
  });
}
const tableOf = (font, tag) => {
  const t = directory(font).find((d) => d.tag === tag);
  return font.subarray(t.offset, t.offset + t.length);
};

/** A format 4 subtable from segments { start, end, delta, range, glyphs: [..] (glyph array) }. */
function format4(segs) {
  const n = segs.length;
  const glyphArray = segs.flatMap((s) => s.glyphs ?? []);
  let before = 0;
  const ranges = segs.map((s, i) => {
    if (!s.glyphs) return s.range ?? 0;
    const r = 2 * (n - i) + 2 * before;
    before += s.glyphs.length;
    return r;
  });
  return bytes(
    ...u16(4), ...u16(16 + 8 * n + 2 * glyphArray.length), ...u16(0), ...u16(2 * n), 0, 0, 0, 0, 0, 0,
    ...segs.flatMap((s) => u16(s.end)), 0, 0,
    ...segs.flatMap((s) => u16(s.start)),
    ...segs.flatMap((s) => u16((s.delta ?? 0) & 0xffff)),
    ...ranges.flatMap(u16),
    ...glyphArray.flatMap(u16),
  );
}
/** A format 12 subtable from groups [start char, end char, start glyph]. */
function format12(groups) {
  return bytes(...u16(12), 0, 0, ...u32(16 + 12 * groups.length), ...u32(0), ...u32(groups.length),
    ...groups.flatMap(([a, b, g]) => [...u32(a), ...u32(b), ...u32(g)]));
}
/** A cmap table: records [platform, encoding, subtable index] over the given subtables. */
function cmap(subtables, records = subtables.map((_, i) => [3, 1, i])) {
  const starts = [];
  let pos = 4 + 8 * records.length;
  for (const s of subtables) { starts.push(pos); pos += s.length; }
  return bytes(...u16(0), ...u16(records.length),
    ...records.flatMap(([p, e, i]) => [...u16(p), ...u16(e), ...u32(starts[i])]),
    ...subtables.flatMap((s) => [...s]));
}
const cmapSub = (table, index = 0) => {
  const dv = new DataView(table.buffer, table.byteOffset);
  return table.subarray(dv.getUint32(4 + 8 * index + 4));
};
const word = (b, at) => (b[at] << 8) | b[at + 1];
const long = (b, at) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;

describe('rebuildSfnt: directory and layout', () => {
  test('an unsorted directory comes out sorted, data in the same order at multiples of 4', () => {
    const tables = [['glyf', bytes(1, 2, 3, 4, 5, 6)], ['OS/2', bytes(7, 8, 9)], ['cmap', bytes(0, 0, 0, 0)], ['head', head()]];
    const font = writeSfnt(tables, { keepOrder: true });
    const out = rebuildSfnt(font);
    const dir = directory(out);
    assert.deepEqual(dir.map((d) => d.tag), ['OS/2', 'cmap', 'glyf', 'head']);
    for (let i = 0; i < dir.length; i++) {
      assert.equal(dir[i].offset % 4, 0);
      if (i) assert.ok(dir[i].offset >= dir[i - 1].offset + dir[i - 1].length);
    }
    assert.equal(dir[0].offset, 12 + 16 * 4);
    for (const [tag, data] of tables.filter(([t]) => t !== 'head')) assert.deepEqual(tableOf(out, tag), data);
    assert.equal(out.length % 4, 0);
    assert.deepEqual(out.subarray(0, 12), font.subarray(0, 12), 'offset table copied unchanged');
  });

  test('"os/2" is renamed "OS/2" and sorts among the upper-case tags, before cmap', () => {
    const font = writeSfnt([['cmap', bytes(0, 0, 0, 0)], ['OS/2', bytes(1, 2, 3, 4)], ['head', head()]], { lowercaseOs2: true });
    assert.deepEqual(directory(font).map((d) => d.tag), ['cmap', 'head', 'os/2']);
    assert.deepEqual(directory(rebuildSfnt(font)).map((d) => d.tag), ['OS/2', 'cmap', 'head']);
  });

  test('a 5-byte table keeps length 5, gets 3 zero bytes of padding and a checksum of its 5 bytes', () => {
    const five = bytes(0xde, 0xad, 0xbe, 0xef, 0x7f);
    const font = writeSfnt([['aaaa', five], ['bbbb', bytes(0xff, 0xff, 0xff, 0xff)], ['head', head()]]);
    const out = rebuildSfnt(font);
    const [a, b] = directory(out);
    assert.equal(a.length, 5);
    assert.deepEqual(out.subarray(a.offset + 5, a.offset + 8), bytes(0, 0, 0));
    assert.equal(b.offset, a.offset + 8);
    assert.equal(a.checkSum, (0xdeadbeef + 0x7f000000) >>> 0);
  });

  test('checksums of every table and checkSumAdjustment over the whole font', () => {
    const stale = writeSfnt([['OS/2', bytes(1, 2, 3)], ['head', head()], ['maxp', maxp(3)], ['name', bytes(9, 9, 9, 9, 9)]], { unsortedDirectory: true });
    stale.fill(0xee, 16, 20); // a wrong recorded checksum is not read
    const out = rebuildSfnt(stale);
    assert.equal(sfntChecksum(out), 0xb1b0afba);
    for (const d of directory(out)) {
      const data = out.slice(d.offset, d.offset + d.length);
      if (d.tag === 'head') data.fill(0, 8, 12);
      assert.equal(d.checkSum, sfntChecksum(data), d.tag);
    }
  });

  test('tables with the same tag keep their input order; only the first cmap is patched', () => {
    const sentinel = () => cmap([format4([{ start: 0xffff, end: 0xffff, delta: 0 }])]);
    const font = writeSfnt([['cmap', sentinel()], ['cmap', sentinel()], ['maxp', maxp(10)]], { keepOrder: true });
    const out = rebuildSfnt(font);
    const cmaps = directory(out).filter((d) => d.tag === 'cmap');
    const deltaOf = (d) => word(cmapSub(out.subarray(d.offset, d.offset + d.length)), 16 + 2 * 2);
    assert.deepEqual(cmaps.map(deltaOf), [1, 0]);
  });

  test('a maxp shorter than 6 bytes: rebuilt and sorted, cmap left as it was', () => {
    const table = cmap([format4([{ start: 0xffff, end: 0xffff, delta: 0 }])]);
    const font = writeSfnt([['maxp', bytes(0, 1, 0, 0)], ['cmap', table], ['head', head()]], { keepOrder: true });
    const out = rebuildSfnt(font);
    assert.deepEqual(directory(out).map((d) => d.tag), ['cmap', 'head', 'maxp']);
    assert.deepEqual(tableOf(out, 'cmap'), table);
  });
});

describe('rebuildSfnt: fonts returned as they came', () => {
  const good = buildTtf({ 一: { contours: [box(0, 0, 900, 100)] } });
  const cases = [
    ['CFF outlines ("OTTO")', buildTtf({ 一: { contours: [box(0, 0, 900, 100)] } }, { cffHeader: true })],
    ['a collection ("ttcf")', bytes(0x74, 0x74, 0x63, 0x66, ...good.subarray(4))],
    ['shorter than the offset table', bytes(0, 1, 0, 0, 0, 1)],
    ['no tables', bytes(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)],
    ['a directory longer than the file', good.subarray(0, 12 + 16 * 3)],
    ['a table running past the end', buildTtf({ 一: { contours: [box(0, 0, 900, 100)] } }, { tableRunsPast: true })],
  ];
  for (const [name, font] of cases) {
    test(name, () => assert.equal(rebuildSfnt(font), font));
  }
  test('"true" fonts are repaired like 0x00010000 ones', () => {
    const font = writeSfnt([['maxp', maxp(3)], ['head', head()]], { keepOrder: true });
    font.set([0x74, 0x72, 0x75, 0x65], 0);
    assert.deepEqual(directory(rebuildSfnt(font)).map((d) => d.tag), ['head', 'maxp']);
  });
  test('an ArrayBuffer input that is not repaired comes back as the same buffer', () => {
    const buf = bytes(0x4f, 0x54, 0x54, 0x4f, 0, 0).buffer;
    assert.equal(rebuildSfnt(buf), buf);
  });
});

describe('patchCmap', () => {
  const cases = [
    {
      name: 'format 4 sentinel with idDelta 0 gets idDelta 1',
      table: cmap([format4([{ start: 0x41, end: 0x42, delta: -0x40 }, { start: 0xffff, end: 0xffff, delta: 0 }])]),
      glyphs: 10,
      check: (t) => assert.deepEqual([word(cmapSub(t), 16 + 4 * 2), word(cmapSub(t), 16 + 4 * 2 + 2)], [0xffc0, 1]),
    },
    {
      name: 'a sentinel that already maps into the font is left alone',
      table: cmap([format4([{ start: 0xffff, end: 0xffff, delta: 5 }])]),
      glyphs: 10,
      check: (t) => assert.equal(word(cmapSub(t), 16 + 2 * 2), 5),
    },
    {
      name: 'glyph index array: 1200 in a font of 1000 glyphs becomes 0, deltas are not added',
      table: cmap([format4([
        { start: 0x4e00, end: 0x4e02, delta: 500, glyphs: [999, 1200, 3] },
        { start: 0xffff, end: 0xffff, delta: 1 },
      ])]),
      glyphs: 1000,
      check: (t) => {
        const sub = cmapSub(t);
        const arr = 16 + 4 * 4;
        assert.deepEqual([word(sub, arr), word(sub, arr + 2), word(sub, arr + 4)], [999, 0, 3]);
      },
    },
    {
      name: 'a segment whose glyph array lies outside the table is skipped, the next one is patched',
      table: cmap([format4([
        { start: 0x41, end: 0x42, range: 0x4000 },
        { start: 0x43, end: 0x43, glyphs: [90] },
        { start: 0xffff, end: 0xffff, delta: 1 },
      ])]),
      glyphs: 50,
      check: (t) => assert.equal(word(cmapSub(t), 16 + 4 * 6), 0),
    },
    {
      name: 'format 12: a group starting at 5000 in a font of 4000 glyphs starts at 0; its end is not compared',
      table: cmap([format12([[0x20000, 0x20001, 5000], [0x20002, 0x20fff, 3999]])]),
      glyphs: 4000,
      check: (t) => assert.deepEqual([long(cmapSub(t), 16 + 8), long(cmapSub(t), 28 + 8)], [0, 3999]),
    },
    {
      name: 'two records on one subtable, then a third subtable: all patched',
      table: cmap([format12([[0x20000, 0x20000, 9]]), format12([[0x20001, 0x20001, 7]])], [[0, 4, 0], [3, 10, 0], [3, 10, 1]]),
      glyphs: 5,
      check: (t) => assert.deepEqual([long(cmapSub(t, 0), 24), long(cmapSub(t, 2), 24)], [0, 0]),
    },
    {
      name: 'languages of Unicode and Windows subtables are cleared; a Macintosh one is kept',
      table: (() => {
        const t = cmap([format12([[0x41, 0x41, 1]]), format4([{ start: 0xffff, end: 0xffff, delta: 1 }]), format12([[0x42, 0x42, 1]])], [[3, 10, 0], [0, 3, 1], [1, 0, 2]]);
        cmapSub(t, 0).set(u32(7), 8);
        cmapSub(t, 1).set(u16(3), 4);
        cmapSub(t, 2).set(u32(9), 8);
        return t;
      })(),
      glyphs: 5,
      check: (t) => assert.deepEqual([long(cmapSub(t, 0), 8), word(cmapSub(t, 1), 4), long(cmapSub(t, 2), 8)], [0, 0, 9]),
    },
    {
      name: 'other formats are left alone',
      table: cmap([bytes(...u16(6), ...u16(16), 0, 0, 0, 0x41, 0, 1, ...u16(999), 0, 0, 0, 0)]),
      glyphs: 5,
      check: (t, input) => assert.deepEqual(t, input),
    },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const input = c.table.slice();
      const out = patchCmap(c.table, c.glyphs);
      assert.notEqual(out, c.table);
      assert.deepEqual(c.table, input, 'the input is not changed');
      assert.equal(out.length, input.length);
      c.check(out, input);
    });
  }

  test('a damaged table is patched as far as it can be read', () => {
    const whole = cmap([
      format12([[0x20000, 0x20000, 90]]),
      format4([{ start: 0x41, end: 0x43, glyphs: [70, 71, 2] }, { start: 0xffff, end: 0xffff, delta: 0 }]),
    ]);
    // cut inside the glyph index array: the first entry is there, the others are not
    const cut = whole.slice(0, whole.length - 4);
    const out = patchCmap(cut, 50);
    const sub4 = cmapSub(out, 1);
    assert.equal(long(cmapSub(out, 0), 24), 0, 'format 12 before the damage');
    assert.equal(word(sub4, 16 + 2 * 4 + 2), 1, 'sentinel');
    assert.equal(word(sub4, 16 + 4 * 4), 0, 'first glyph array entry');
    // a record whose subtable offset points past the table, and a record count past the end
    const stray = cmap([format12([[1, 1, 99]])], [[3, 10, 0]]);
    stray.set(u16(9), 2);
    assert.equal(long(cmapSub(patchCmap(stray, 5)), 24), 0);
    assert.doesNotThrow(() => patchCmap(bytes(0, 0, 0, 5, 0, 3, 0, 1, 0xff, 0xff, 0xff, 0xf0), 5));
    assert.deepEqual(patchCmap(bytes(0), 5), bytes(0));
  });
});

describe('a built font with producer faults comes out whole', () => {
  test('cmap beyond the glyph count, format 4 sentinel and format 12 all point into the font', () => {
    const glyphs = { 一: { contours: [box(0, 0, 900, 100)] }, 二: { contours: [box(0, 0, 900, 100)] } };
    const font = buildTtf(glyphs, { cmapBeyondGlyphs: true, sentinelDeltaZero: true, format12Beyond: true, lowercaseOs2: true, unsortedDirectory: true });
    const out = rebuildSfnt(font);
    const dir = directory(out).map((d) => d.tag);
    assert.deepEqual(dir, [...dir].sort());
    assert.ok(dir.includes('OS/2'));
    const c = tableOf(out, 'cmap');
    const sub4 = cmapSub(c, 0);
    const segX2 = word(sub4, 6);
    const arrayAt = 16 + 4 * segX2;
    const entries = Array.from({ length: (word(sub4, 2) - arrayAt) / 2 }, (_, i) => word(sub4, arrayAt + 2 * i));
    assert.ok(entries.every((g) => g < 3), `glyph array ${entries}`);
    const sub12 = cmapSub(c, 2);
    const groups = long(sub12, 12);
    for (let g = 0; g < groups; g++) assert.ok(long(sub12, 16 + 12 * g + 8) < 3);
    assert.equal(sfntChecksum(out), 0xb1b0afba);
  });
});

describe('buildFontCSS', () => {
  const doc = (entries, files = {}) => ({
    fonts: new Map(Object.entries(files).map(([id, file]) => [id, { id, file }])),
    fontBytes: new Map(entries),
  });

  test('one rule per font, in fontBytes order, joined by line feeds', () => {
    const css = buildFontCSS(doc([['3', bytes(1, 2, 3)], ['1', bytes(255)]], { 3: 'Doc_0/Res/font_3.ttf', 1: 'Doc_0/Res/f.otf' }));
    assert.equal(css, '@font-face{font-family:"ofd-f3";src:url(data:font/ttf;base64,AQID);}\n'
      + '@font-face{font-family:"ofd-f1";src:url(data:font/otf;base64,/w==);}');
  });

  const types = [
    ['a.otf', 'font/otf'], ['a.OTF', 'font/otf'], ['a.cff', 'font/otf'], ['a.ttf', 'font/ttf'],
    ['a.woff', 'font/ttf'], ['otf', 'font/otf'], ['dir.otf/font', 'font/ttf'], [undefined, 'font/ttf'],
  ];
  for (const [file, type] of types) {
    test(`media type of ${file}: ${type}`, () => {
      const css = buildFontCSS(doc([['7', bytes(0)]], file === undefined ? {} : { 7: file }));
      assert.ok(css.startsWith(`@font-face{font-family:"ofd-f7";src:url(data:${type};base64,`), css);
    });
  }

  test('large fonts are encoded whole across the 32,768-byte slices', () => {
    const big = Uint8Array.from({ length: 32768 * 2 + 5 }, (_, i) => (i * 7919) & 0xff);
    const css = buildFontCSS(doc([['1', big]]));
    assert.equal(css.slice(css.indexOf('base64,') + 7, -3), Buffer.from(big).toString('base64'));
    assert.ok(css.endsWith(');}'));
  });

  test('a font ID cannot end the family string or the rule', () => {
    const css = buildFontCSS(doc([['3"}body{color:red}\\', bytes(1)]]));
    assert.equal(css, '@font-face{font-family:"ofd-f3\\"}body{color:red}\\\\";src:url(data:font/ttf;base64,AQ==);}');
  });

  test('no font bytes, no rules', () => assert.equal(buildFontCSS(doc([])), ''));
});
