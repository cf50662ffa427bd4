// SVG linear and radial gradients (user-space units, padded) as PDF axial and radial
// shading dictionaries: the stops become a stitched function of colour segments.
import { parseColor } from './colors.js';
import { n } from './pdf-values.js';
import { Unsayable } from './unsayable.js';

function stopsOf(gradient) {
  const stops = [];
  let last = 0;
  for (const stop of gradient.querySelectorAll('stop')) {
    const raw = stop.getAttribute('offset') ?? '0';
    let offset = raw.endsWith('%') ? Number(raw.slice(0, -1)) / 100 : Number(raw);
    offset = Math.max(Math.min(Number.isFinite(offset) ? offset : 0, 1), last);
    last = offset;
    const color = parseColor(stop.getAttribute('stop-color') ?? '#000000') ?? { rgb: [0, 0, 0], alpha: 1 };
    if (color.alpha < 1 || Number(stop.getAttribute('stop-opacity') ?? 1) < 1) throw new Unsayable('半透明渐变');
    stops.push({ offset, rgb: color.rgb });
  }
  if (!stops.length) throw new Unsayable('渐变没有颜色');
  if (stops[0].offset > 0) stops.unshift({ ...stops[0], offset: 0 });
  if (stops[stops.length - 1].offset < 1) stops.push({ ...stops[stops.length - 1], offset: 1 });
  return stops;
}

const rgbText = (rgb) => rgb.map(n).join(' ');

function functionOf(stops) {
  const segment = (a, b) => `<< /FunctionType 2 /Domain [0 1] /C0 [${rgbText(a.rgb)}] /C1 [${rgbText(b.rgb)}] /N 1 >>`;
  if (stops.length === 2) return segment(stops[0], stops[1]);
  const pieces = [];
  const bounds = [];
  for (let i = 0; i + 1 < stops.length; i++) {
    pieces.push(segment(stops[i], stops[i + 1]));
    if (i > 0) bounds.push(n(stops[i].offset));
  }
  const encode = pieces.map(() => '0 1').join(' ');
  return `<< /FunctionType 3 /Domain [0 1] /Functions [${pieces.join(' ')}] /Bounds [${bounds.join(' ')}] /Encode [${encode}] >>`;
}

const num = (el, key, fallback = 0) => {
  const v = Number(el.getAttribute(key));
  return el.hasAttribute(key) && Number.isFinite(v) ? v : fallback;
};

/** The shading dictionary of a gradient element drawn in user space. */
export function shadingOf(gradient) {
  if ((gradient.getAttribute('gradientUnits') ?? 'objectBoundingBox') !== 'userSpaceOnUse') throw new Unsayable('渐变单位');
  if ((gradient.getAttribute('spreadMethod') ?? 'pad') !== 'pad') throw new Unsayable('重复渐变');
  if (gradient.hasAttribute('gradientTransform')) throw new Unsayable('渐变变换');
  const fn = functionOf(stopsOf(gradient));
  if (gradient.localName === 'linearGradient') {
    const coords = [num(gradient, 'x1'), num(gradient, 'y1'), num(gradient, 'x2'), num(gradient, 'y2')];
    return `<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [${coords.map(n).join(' ')}] /Function ${fn} /Extend [true true] >>`;
  }
  const cx = num(gradient, 'cx');
  const cy = num(gradient, 'cy');
  const coords = [num(gradient, 'fx', cx), num(gradient, 'fy', cy), num(gradient, 'fr'), cx, cy, num(gradient, 'r')];
  return `<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [${coords.map(n).join(' ')}] /Function ${fn} /Extend [true true] >>`;
}
