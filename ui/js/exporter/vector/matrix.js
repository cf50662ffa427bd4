// 2-D affine matrices [a b c d e f] as SVG and PDF write them, and SVG transform lists.

export const IDENTITY = Object.freeze([1, 0, 0, 1, 0, 0]);

/** m1 · m2: m2 applied first, then m1. */
export function multiply([a, b, c, d, e, f], [A, B, C, D, E, F]) {
  return [a * A + c * B, b * A + d * B, a * C + c * D, b * C + d * D, a * E + c * F + e, b * E + d * F + f];
}

export function applyTo([a, b, c, d, e, f], x, y) {
  return [a * x + c * y + e, b * x + d * y + f];
}

export function isIdentity(m) {
  return m.every((v, i) => v === IDENTITY[i]);
}

function rotation(deg, cx = 0, cy = 0) {
  const r = (deg * Math.PI) / 180;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  const turn = [cos, sin, -sin, cos, 0, 0];
  return multiply(multiply([1, 0, 0, 1, cx, cy], turn), [1, 0, 0, 1, -cx, -cy]);
}

const KINDS = {
  matrix: (v) => (v.length === 6 ? v : undefined),
  translate: ([x = 0, y = 0]) => [1, 0, 0, 1, x, y],
  scale: ([x = 1, y = x]) => [x, 0, 0, y, 0, 0],
  rotate: ([deg = 0, cx = 0, cy = 0]) => rotation(deg, cx, cy),
  skewX: ([deg = 0]) => [1, 0, Math.tan((deg * Math.PI) / 180), 1, 0, 0],
  skewY: ([deg = 0]) => [1, Math.tan((deg * Math.PI) / 180), 0, 1, 0, 0],
};

/** The matrix of an SVG transform list; undefined when it cannot be read. */
export function parseTransform(text) {
  if (!text) return IDENTITY;
  let m = IDENTITY;
  const re = /([a-zA-Z]+)\s*\(([^)]*)\)/g;
  let found;
  let rest = text;
  while ((found = re.exec(text))) {
    const make = KINDS[found[1]];
    const values = found[2].trim().split(/[\s,]+/).filter(Boolean).map(Number);
    const step = make && values.every(Number.isFinite) ? make(values) : undefined;
    if (!step) return undefined;
    m = multiply(m, step);
    rest = rest.replace(found[0], '');
  }
  return rest.trim() ? undefined : m;
}
