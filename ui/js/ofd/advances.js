// Character advances measured with a canvas, kept by font ("{size}px {family}") and by
// character: a text measures each of its distinct characters once, however long it is.
// A face that arrives or goes changes what its family measures, so the page's font changes
// clear what was measured.

let measureCtx = null;
let measureFont = '';
const advances = new Map();
const MAX_FONTS_KEPT = 256;

function advancesOf(font) {
  let table = advances.get(font);
  if (!table) {
    if (advances.size >= MAX_FONTS_KEPT) advances.clear();
    table = new Map();
    advances.set(font, table);
  }
  return table;
}

/** Forgets measured advances (a font face has been added or removed). */
export function forgetAdvances() {
  advances.clear();
}

/** Width of one character in the font list at the size, taken as millimetres. */
export function measuredAdvance(ch, size, family) {
  const font = `${size}px ${family}`;
  const table = advancesOf(font);
  let w = table.get(ch);
  if (w === undefined) {
    if (!measureCtx) measureCtx = document.createElement('canvas').getContext('2d');
    if (measureFont !== font) { measureCtx.font = font; measureFont = font; }
    const measured = measureCtx.measureText(ch).width;
    w = Number.isFinite(measured) && measured > 0 ? measured : size;
    table.set(ch, w);
  }
  return w;
}
