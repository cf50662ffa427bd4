// Glyph outlines for the fonts that our tools embed in documents: Chinese characters
// that are made of straight horizontal and vertical strokes, and seven-segment digits.
// Font units: 1000 per em, baseline at 0.
import { box } from './ttf-build.mjs';

const W = 40; // half a stroke's width
const h = (y, x0, x1) => box(x0, y - W, x1, y + W);
const v = (x, y0, y1) => box(x - W, y0, x + W, y1);
const frame = (x0, y0, x1, y1) => [v(x0, y0, y1), v(x1, y0, y1), h(y1, x0 - W, x1 + W), h(y0, x0 - W, x1 + W)];

const HAN = {
  一: [h(380, 80, 920)],
  二: [h(620, 200, 800), h(100, 80, 920)],
  三: [h(700, 180, 820), h(380, 240, 760), h(60, 80, 920)],
  十: [h(420, 80, 920), v(500, -60, 820)],
  上: [v(460, 40, 800), h(460, 460, 820), h(40, 80, 920)],
  土: [h(520, 180, 820), v(500, 40, 800), h(40, 80, 920)],
  工: [h(720, 140, 860), v(500, 60, 720), h(60, 80, 920)],
  干: [h(740, 140, 860), h(440, 80, 920), v(500, -60, 740)],
  王: [h(740, 140, 860), h(400, 200, 800), h(40, 80, 920), v(500, 40, 740)],
  丰: [h(720, 160, 840), h(480, 200, 800), h(240, 80, 920), v(500, -60, 820)],
  口: frame(160, 40, 840, 760),
  日: [...frame(220, -20, 780, 800), h(390, 220, 780)],
  目: [...frame(240, -40, 760, 820), h(540, 240, 760), h(240, 240, 760)],
  田: [...frame(140, 0, 860, 760), h(380, 140, 860), v(500, 0, 760)],
  中: [...frame(140, 200, 860, 640), v(500, -80, 840)],
  山: [v(500, 40, 820), v(140, 40, 600), v(860, 40, 600), h(40, 100, 900)],
  由: [...frame(140, -20, 860, 600), h(290, 140, 860), v(500, -20, 820)],
  甲: [...frame(140, 200, 860, 780), h(490, 140, 860), v(500, -80, 780)],
  申: [...frame(140, 160, 860, 700), h(430, 140, 860), v(500, -80, 840)],
  回: [...frame(100, -20, 900, 800), ...frame(330, 220, 670, 560)],
  品: [...frame(300, 460, 700, 800), ...frame(80, -40, 440, 320), ...frame(560, -40, 920, 320)],
  正: [h(760, 120, 880), v(500, 40, 760), h(400, 500, 800), v(260, 40, 480), h(40, 80, 920)],
};

// Seven segments: a top, b upper right, c lower right, d bottom, e lower left, f upper left, g middle.
const SEG = {
  a: box(60, 640, 440, 700), b: box(380, 350, 440, 700), c: box(380, 0, 440, 350),
  d: box(60, 0, 440, 60), e: box(60, 0, 120, 350), f: box(60, 350, 120, 700), g: box(60, 320, 440, 380),
};
const DIGITS = ['abcdef', 'bc', 'abged', 'abgcd', 'fgbc', 'afgcd', 'afgedc', 'abc', 'abcdefg', 'abcdfg'];

/** character → { contours, advance }: Chinese at one em, digits and "." at half an em. */
export function sampleGlyphs() {
  const out = {};
  for (const [ch, contours] of Object.entries(HAN)) out[ch] = { contours };
  DIGITS.forEach((segs, d) => { out[String(d)] = { contours: [...segs].map((s) => SEG[s]), advance: 500 }; });
  out['.'] = { contours: [box(200, 0, 300, 100)], advance: 500 };
  return out;
}
