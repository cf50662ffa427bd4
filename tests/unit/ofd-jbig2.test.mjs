// JBIG2 bytes as PDF.js takes them: the file format's two organisations and the bare
// embedded stream give the same segments, the page size is read, and the one-image PDF
// holds together (every cross-reference points at its object).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isJbig2, jbig2LargestRegion, jbig2Pdf, jbig2Size, jbig2Stream } from '../../ui/js/ofd/jbig2.js';
import { JBIG2_MAGIC as MAGIC, genericRegion, jbig2File, pageInfo, segment, u32 } from '../support/jbig2-fixture.mjs';

function forms(segments) {
  const eof = segment(99, 51, []);
  const sequential = segments.flatMap((s) => [...s.header, ...s.data]);
  return {
    bare: Uint8Array.from(sequential),
    sequential: Uint8Array.from([...MAGIC, 0x01, ...u32(1), ...sequential, ...eof.header]),
    unknownPages: Uint8Array.from([...MAGIC, 0x03, ...sequential]),
    random: Uint8Array.from([...MAGIC, 0x00, ...u32(1), ...segments.flatMap((s) => s.header), ...eof.header, ...segments.flatMap((s) => s.data)]),
    expected: Uint8Array.from(sequential),
  };
}

test('every organisation gives the same embedded stream and page size', () => {
  const f = forms([pageInfo(16, 8), segment(1, 38, [1, 2, 3, 4, 5]), segment(2, 49, [])]);
  for (const name of ['bare', 'sequential', 'unknownPages', 'random']) {
    const { stream, segments } = jbig2Stream(f[name]);
    assert.deepEqual([...stream], [...f.expected], name);
    assert.deepEqual(segments.map((s) => s.type), [48, 38, 49], name);
    assert.deepEqual(jbig2Size(stream, segments), { width: 16, height: 8 }, name);
  }
});

test('a striped page of unknown height ends at its last stripe; no page information, no size', () => {
  const striped = forms([pageInfo(16, 0xffffffff), segment(1, 50, u32(11)), segment(2, 50, u32(5))]);
  const { stream, segments } = jbig2Stream(striped.sequential);
  assert.deepEqual(jbig2Size(stream, segments), { width: 16, height: 12 });
  const none = jbig2Stream(forms([segment(1, 38, [1])]).bare);
  assert.equal(jbig2Size(none.stream, none.segments), undefined);
});

test('the largest region an image declares: its page, or a region larger than the page', () => {
  const cases = [
    [[pageInfo(60000, 60000), genericRegion(1, 100, 100)], { width: 60000, height: 60000 }],
    [[pageInfo(16, 8), genericRegion(1, 50000, 40000), segment(2, 38, u32(7))], { width: 50000, height: 40000 }],
    [[pageInfo(16, 8), genericRegion(1, 4, 4)], { width: 16, height: 8 }],
  ];
  for (const [segments, largest] of cases) {
    const { stream, segments: found } = jbig2Stream(jbig2File(segments));
    assert.deepEqual(jbig2LargestRegion(stream, found, jbig2Size(stream, found)), largest);
  }
});

test('the one-image PDF: header, objects where the cross-references say, filter and size', () => {
  const stream = Uint8Array.of(9, 8, 7);
  const pdf = jbig2Pdf(stream, { width: 100, height: 50 });
  const text = Buffer.from(pdf).toString('latin1');
  assert.ok(text.startsWith('%PDF-1.5\n'));
  const xrefAt = Number(/startxref\n(\d+)/.exec(text)[1]);
  assert.ok(text.startsWith('xref', xrefAt));
  const offsets = [...text.slice(xrefAt).matchAll(/^(\d{10}) 00000 n $/gm)].map((m) => Number(m[1]));
  assert.deepEqual(offsets.map((o, i) => text.startsWith(`${i + 1} 0 obj`, o)), [true, true, true, true, true]);
  assert.match(text, /\/Width 100\/Height 50\/ColorSpace\/DeviceGray\/BitsPerComponent 1\/Filter\/JBIG2Decode\/Length 3>>\nstream\n\x09\x08\x07\nendstream/);
  assert.match(text, /q 100 0 0 50 0 0 cm \/Im0 Do Q/);
});

test('JBIG2 is recognised by format name, extension or magic bytes', () => {
  const cases = [[undefined, 'GBIG2', 'x.bin', true], [undefined, ' jb2 ', 'x.bin', true], [undefined, '', 'Res/a.JB2', true],
    [Uint8Array.from(MAGIC), '', 'x.bin', true], [Uint8Array.of(0x89, 0x50), 'PNG', 'a.png', false]];
  for (const [bytes, format, path, want] of cases) assert.equal(isJbig2(bytes, format, path), want, `${format} ${path}`);
});
