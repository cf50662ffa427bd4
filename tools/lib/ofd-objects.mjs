// Page objects of OFD documents written by our tools (the sample document and generated
// documents): text in one font, paths, images; positions in millimetres.
import { xmlEscape } from '../../tests/support/ofd-fixture.mjs';

const HALF_WIDTH = /[\x20-\x7e]/;
const LATIN = /[A-Za-z]/;

/** Gaps between characters: full width for Chinese, half for ASCII; runs as "g" groups. */
export function deltaFor(text, size) {
  const gaps = [...text].slice(0, -1).map((ch) => (HALF_WIDTH.test(ch) ? size / 2 : size));
  const parts = [];
  for (let i = 0; i < gaps.length;) {
    let j = i;
    while (j < gaps.length && gaps[j] === gaps[i]) j++;
    parts.push(j - i >= 3 ? `g ${j - i} ${gaps[i]}` : gaps.slice(i, j).join(' '));
    i = j;
  }
  return parts.join(' ');
}

/** Writers of page objects, numbered from `start`, in font ID `font`, with image `image`. */
export function objectWriter({ start, font: FONT_ID, image: IMAGE_ID }) {
  let id = start;
  const color = (tag, value) => (value ? `<ofd:${tag} Value="${value}"/>` : '');
  return {
    text(x, y, size, str, { fill = '', attrs = '', measured = false } = {}) {
      const width = [...str].length * size;
      // Latin letters differ in width: their lines are placed by the reader's measurement.
      const delta = measured || LATIN.test(str) ? '' : ` DeltaX="${deltaFor(str, size)}"`;
      return `<ofd:TextObject ID="${id++}" Boundary="${x} ${y - size} ${width} ${size * 1.4}" Font="${FONT_ID}" Size="${size}" ${attrs}>${color('FillColor', fill)}`
        + `<ofd:TextCode X="0" Y="${size}"${delta}>${xmlEscape(str)}</ofd:TextCode></ofd:TextObject>`;
    },
    vertical(x, y, size, str) {
      return `<ofd:TextObject ID="${id++}" Boundary="${x} ${y} ${size * 1.4} ${[...str].length * size}" Font="${FONT_ID}" Size="${size}" CharDirection="1">`
        + `<ofd:TextCode X="0" Y="${size}" DeltaY="g ${[...str].length - 1} ${size}">${xmlEscape(str)}</ofd:TextCode></ofd:TextObject>`;
    },
    path(boundary, data, { stroke = '', fill = '', width = 0.353, attrs = '' } = {}) {
      return `<ofd:PathObject ID="${id++}" Boundary="${boundary}" LineWidth="${width}" ${attrs}>${color('FillColor', fill)}${color('StrokeColor', stroke)}`
        + `<ofd:AbbreviatedData>${data}</ofd:AbbreviatedData></ofd:PathObject>`;
    },
    image(boundary) {
      return `<ofd:ImageObject ID="${id++}" ResourceID="${IMAGE_ID}" Boundary="${boundary}"/>`;
    },
  };
}

