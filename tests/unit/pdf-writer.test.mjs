// The image-only PDF writer: exact bytes of the header, objects, cross-reference table
// and trailer, the page-size text, the random identifier, and the size limit.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { pdfPieces, mmToPtText, buildPdfBlob } from '../../ui/js/exporter/pdf-writer.js';
import { base64ToBytes } from '../../ui/js/exporter/base64.js';

/** Joins the pieces into one Latin-1 string so byte offsets equal string indexes. */
function fileText(pieces) {
  return Buffer.concat(pieces.map((p) => Buffer.from(p))).toString('latin1');
}
const fakeJpeg = (length) => new Uint8Array(length).fill(0xab);
const canvas = (width, height) => ({ width, height });
const ID = /\/ID \[<([0-9a-f]{32})> <\1>\]/;

describe('page size text', () => {
  test('millimetres become points with two decimals, half-way rounding up', () => {
    const cases = [[210, '595.28'], [297, '841.89'], [215.9, '612.00'], [279.4, '792.00'], [0, '0.00'], [25.4, '72.00'], [0.0176389, '0.05']];
    for (const [mm, want] of cases) assert.equal(mmToPtText(mm), want, String(mm));
  });
});

describe('file layout', () => {
  test('no pages: the 319-byte file, byte for byte apart from the identifier', () => {
    const text = fileText(pdfPieces([], () => assert.fail('no page to encode')));
    assert.equal(text.length, 319);
    const id = text.match(ID)[1];
    const want = Buffer.from([0x25, 0x50, 0x44, 0x46, 0x2d, 0x31, 0x2e, 0x36, 0x0a, 0x25, 0xc3, 0xa2, 0xc3, 0xa3, 0xc3, 0x8f, 0xc3, 0x93, 0x0a]).toString('latin1')
      + '1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n'
      + '2 0 obj\n<< /Type /Pages /Count 0 /Kids [] >>\nendobj\n'
      + 'xref\n0 3\n0000000000 65535 f \n0000000019 00000 n \n0000000068 00000 n \n'
      + `trailer\n<< /Size 3 /Root 1 0 R /ID [<${id}> <${id}>] >>\nstartxref\n120\n%%EOF\n`;
    assert.equal(text, want);
  });

  test('two A4 pages, the second turned: objects, xref entries and startxref at the documented bytes', () => {
    const jpegs = [fakeJpeg(200000), fakeJpeg(100000)];
    const pages = [{ canvas: canvas(1587, 2245), wMM: 210, hMM: 297 }, { canvas: canvas(2245, 1587), wMM: 297, hMM: 210 }];
    const encoded = [];
    const text = fileText(pdfPieces(pages, (p) => { encoded.push(p.canvas); return jpegs[encoded.length - 1]; }));
    assert.deepEqual(encoded, pages.map((p) => p.canvas));
    assert.equal(text.length, 301289);
    const starts = [19, 68, 131, 291, 377, 200549, 200709, 200795];
    starts.forEach((at, i) => assert.ok(text.startsWith(`${i + 1} 0 obj\n`, at), `object ${i + 1} at ${at}`));
    assert.ok(text.startsWith('2 0 obj\n<< /Type /Pages /Count 2 /Kids [3 0 R 6 0 R] >>\n', 68));
    assert.ok(text.startsWith('3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /ProcSet [/PDF /ImageC] /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>\nendobj\n', 131));
    assert.ok(text.startsWith('4 0 obj\n<< /Length 37 >>\nstream\nq\n595.28 0 0 841.89 0 0 cm\n/Im0 Do\nQ\nendstream\nendobj\n', 291));
    const imageHead = '5 0 obj\n<< /Type /XObject /Subtype /Image /Width 1587 /Height 2245 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length 200000 >>\nstream\n';
    assert.equal(imageHead.length, 154);
    assert.ok(text.startsWith(imageHead, 377));
    assert.equal(text.slice(377 + 154 + 200000, 200549), '\nendstream\nendobj\n');
    assert.ok(text.startsWith('6 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 841.89 595.28] /Resources << /ProcSet [/PDF /ImageC] /XObject << /Im0 8 0 R >> >> /Contents 7 0 R >>', 200549));
    assert.ok(text.startsWith('7 0 obj\n<< /Length 37 >>\nstream\nq\n841.89 0 0 595.28 0 0 cm\n', 200709));
    assert.ok(text.includes('/Width 2245 /Height 1587', 200795));
    const xref = text.slice(300967, 301156);
    const entries = xref.split('\n').slice(2, -1);
    assert.equal(xref.slice(0, 9), 'xref\n0 9\n');
    assert.deepEqual(entries.map((e) => e.length + 1), new Array(9).fill(20));
    assert.deepEqual(entries, ['0000000000 65535 f ', ...starts.map((s) => `${String(s).padStart(10, '0')} 00000 n `)]);
    assert.match(text.slice(301156), /^trailer\n<< \/Size 9 \/Root 1 0 R \/ID \[<[0-9a-f]{32}> <[0-9a-f]{32}>\] >>\nstartxref\n300967\n%%EOF\n$/);
  });

  test('the image is stretched over the whole media box whatever its proportions', () => {
    const text = fileText(pdfPieces([{ canvas: canvas(10, 1000), wMM: 100, hMM: 50 }], () => fakeJpeg(3)));
    assert.match(text, /\/MediaBox \[0 0 283\.46 141\.73\][^]*q\n283\.46 0 0 141\.73 0 0 cm\n\/Im0 Do\nQ\n/);
  });

  test('two files from the same pages differ only in the identifier', () => {
    const pages = [{ canvas: canvas(4, 4), wMM: 210, hMM: 297 }];
    const [a, b] = [1, 2].map(() => fileText(pdfPieces(pages, () => fakeJpeg(50))));
    assert.notEqual(a.match(ID)[1], b.match(ID)[1]);
    assert.equal(a.replace(ID, ''), b.replace(ID, ''));
  });
});

describe('limits and encoding', () => {
  test('a file of 10,000,000,000 bytes or more is refused', () => {
    const pages = [{ canvas: canvas(1, 1), wMM: 1, hMM: 1 }, { canvas: canvas(1, 1), wMM: 1, hMM: 1 }];
    const sizes = [4e9, 6e9]; // reports sizes without holding the bytes
    let k = 0;
    assert.throws(() => pdfPieces(pages, () => ({ length: sizes[k++] })), /PDF 文件过大/);
    assert.equal(k, 2);
  });

  test('buildPdfBlob encodes each canvas as JPEG at the chosen quality (0.92 by default)', async () => {
    const jpeg = Buffer.from([0xff, 0xd8, 0xff, 0xd9]);
    const seen = [];
    const fake = (w, h) => ({ width: w, height: h, toDataURL: (type, q) => { seen.push([type, q]); return `data:image/jpeg;base64,${jpeg.toString('base64')}`; } });
    const pages = [{ canvas: fake(2, 3), wMM: 10, hMM: 10 }];
    for (const [opts, q] of [[undefined, 0.92], [{ quality: 0 }, 0.92], [{ quality: 0.5 }, 0.5]]) {
      const blob = buildPdfBlob(pages, opts);
      assert.equal(blob.type, 'application/pdf');
      const text = Buffer.from(await blob.arrayBuffer()).toString('latin1');
      assert.ok(text.includes(`/Length 4 >>\nstream\n${jpeg.toString('latin1')}\nendstream`));
      assert.deepEqual(seen.pop(), ['image/jpeg', q]);
    }
  });

  test('a canvas the encoder cannot encode is refused instead of written as an empty image', () => {
    const broken = { width: 40000, height: 40000, toDataURL: () => 'data:,' };
    assert.throws(() => buildPdfBlob([{ canvas: broken, wMM: 1, hMM: 1 }]), /页面图像编码失败（40000 × 40000 像素）/);
  });

  test('base64ToBytes', () => {
    const cases = [['', []], ['AA==', [0]], ['/+8=', [255, 239]], ['AQID', [1, 2, 3]]];
    for (const [b64, want] of cases) assert.deepEqual([...base64ToBytes(b64)], want, b64);
  });
});
