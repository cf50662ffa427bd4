// Documents for the export tests: a 3-page A4 OFD whose pages carry text in an embedded
// font (a glyph that fills its em, drawn only when that font is used) and a blue image,
// and a 3-page PDF (A4 with a corner box, Letter, A4 stored with /Rotate 90).
import assert from 'node:assert/strict';
import { ofdFixture, pageXml, pngOf } from '../support/ofd-fixture.mjs';
import { buildTtf, box } from '../../tools/lib/ttf-build.mjs';
import { makePdf } from './pdf-fixtures.mjs';

const FONT = buildTtf({ '\ue000': { contours: [box(0, -120, 1000, 880)] } }, { familyName: 'Box Test', psName: 'BoxTest' });
const BLUE_PNG = pngOf(8, 8, () => [0, 0, 255]);

/** Where things stand on every OFD page, in millimetres: centres of the three glyphs, the image, a blank spot. */
export const OFD_SPOTS = { glyphs: [[30, 40], [50, 40], [70, 40]], image: [150, 220], blank: [100, 120] };

/**
 * Source of an async function (exporter module, OFD Document) run in the page, in
 * Chromium and in WebKitGTK: rasters of page 1 at view rotations 0 and 90, with the
 * colours found at OFD_SPOTS.
 */
export const OFD_RASTER_PROBE = `async (ex, doc) => {
  const spots = ${JSON.stringify(OFD_SPOTS)};
  const out = [];
  for (const rot of [0, 90]) {
    const c = await ex.ofdPageCanvas(doc, 0, 2, rot);
    const g = c.getContext('2d');
    const k = (96 / 25.4) * 2;
    // page millimetres to raster pixels, turned clockwise by 90 when asked
    const at = ([x, y]) => {
      const [px, py] = rot ? [(297 - y) * k, x * k] : [x * k, y * k];
      return Array.from(g.getImageData(Math.round(px), Math.round(py), 1, 1).data.slice(0, 3));
    };
    out.push({ rot, size: [c.width, c.height], glyphs: spots.glyphs.map(at), image: at(spots.image), blank: at(spots.blank) });
  }
  return out;
}`;

/** Checks the probe's result: sizes 1587 × 2245 and turned, text black, image blue, blank white. */
export function assertOfdRasters(r) {
  assert.deepEqual(r.map((x) => x.size), [[1587, 2245], [2245, 1587]]);
  const near = (got, want) => got.every((v, k) => Math.abs(v - want[k]) < 60);
  for (const x of r) {
    for (const g of x.glyphs) assert.ok(near(g, [0, 0, 0]), `text at ${x.rot}: ${JSON.stringify(x)}`);
    assert.ok(near(x.image, [0, 0, 255]), `image at ${x.rot}: ${JSON.stringify(x)}`);
    assert.ok(near(x.blank, [255, 255, 255]), `blank at ${x.rot}: ${JSON.stringify(x)}`);
  }
}

// A 60 × 20 mm run of three glyphs at (20, 30)-(80, 50), a blue image at (120, 200)-(180, 240).
const ofdPage = (n) => pageXml(
  `<ofd:TextObject ID="${10 + n}" Boundary="20 30 60 20" Font="3" Size="20"><ofd:TextCode X="0" Y="17.6" DeltaX="20 20">\ue000\ue000\ue000</ofd:TextCode></ofd:TextObject>`
  + '<ofd:ImageObject ID="50" ResourceID="5" Boundary="120 200 60 40"/>',
);

export const OFD_THREE_PAGES = ofdFixture({
  pages: [ofdPage(1), ofdPage(2), ofdPage(3)],
  fonts: [{ id: 3, name: 'Box Test', data: FONT }],
  images: { 5: BLUE_PNG },
});

export const PDF_THREE_PAGES = makePdf({ pages: [{ w: 595, h: 842, box: true }, { w: 612, h: 792, text: 'Letter' }, { w: 595, h: 842, rotate: 90 }] });
