// Affine matrices [a b c d e f] as SVG writes them: x' = a·x + c·y + e, y' = b·x + d·y + f.

export const IDENTITY = Object.freeze([1, 0, 0, 1, 0, 0]);

/** m1 · m2 (m2 applied first). */
export function multiply([a, b, c, d, e, f], [A, B, C, D, E, F]) {
  return [a * A + c * B, b * A + d * B, a * C + c * D, b * C + d * D, a * E + c * F + e, b * E + d * F + f];
}

export function invert([a, b, c, d, e, f]) {
  const det = a * d - b * c;
  if (!det) return IDENTITY;
  return [d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det];
}

/** The matrix that places an object's own space on the page: translate(box) · CTM. */
export function objectMatrix(placed) {
  if (!placed) return IDENTITY;
  return multiply([1, 0, 0, 1, placed.box.x, placed.box.y], placed.ctm);
}

/** The point (x, y) under the matrix. */
export function applyPoint([a, b, c, d, e, f], x, y) {
  return [a * x + c * y + e, b * x + d * y + f];
}
