// Geometry of the vector PDF writer: SVG transform lists as matrices and SVG path data as
// PDF path operators (relative forms, quadratic curves and arcs as cubic curves).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { applyTo, parseTransform } from '../../ui/js/exporter/vector/matrix.js';
import { arcToCubics, pathOps } from '../../ui/js/exporter/vector/svg-path.js';

const close = (a, b, what) => a.forEach((v, i) => assert.ok(Math.abs(v - b[i]) < 1e-9, `${what}: ${a} vs ${b}`));

test('transform lists compose left to right; unreadable ones are refused', () => {
  const cases = [
    ['translate(10 20) scale(2)', [1, 1], [12, 22]],
    ['translate(297 0) rotate(90)', [10, 0], [297, 10]],
    ['matrix(1 0 0 -1 0 100) translate(5,5)', [0, 0], [5, 95]],
    ['rotate(180 50 50)', [0, 0], [100, 100]],
    ['scale(2 1) skewX(45)', [0, 1], [2, 1]],
    ['', [3, 4], [3, 4]],
  ];
  for (const [text, point, expected] of cases) close(applyTo(parseTransform(text), ...point), expected, text);
  for (const bad of ['translate(1 2) junk', 'rotate(x)', 'perspective(3)']) assert.equal(parseTransform(bad), undefined, bad);
});

test('path data: relative moves and lines, closing, quadratic curves raised to cubic ones', () => {
  assert.deepEqual(pathOps('M1 2l3 4h5v-6Z m1 1 2 2'), ['1 2 m', '4 6 l', '9 6 l', '9 0 l', 'h', '2 3 m', '4 5 l']);
  assert.deepEqual(pathOps('M0 0Q3 3 6 0T12 0'), ['0 0 m', '2 2 4 2 6 0 c', '8 -2 10 -2 12 0 c']);
  assert.deepEqual(pathOps('M0 0L10 0', [2, 0, 0, -2, 1, 100]), ['1 100 m', '21 100 l']);
  assert.deepEqual(pathOps('M0 0L10'), ['0 0 m'], 'a command short of operands ends the path');
});

test('arcs become cubic curves that end where the arc ends and stay on its circle', () => {
  const cubics = arcToCubics(10, 0, 10, 10, 0, 0, 1, -10, 0); // half a circle of radius 10 around the origin
  assert.equal(cubics.length, 2);
  close(cubics[1].slice(4), [-10, 0], 'end point');
  close(cubics[0].slice(4), [0, 10], 'quarter point (y down: the sweep passes below)');
  assert.deepEqual(arcToCubics(1, 1, 5, 5, 0, 0, 1, 1, 1), [], 'an arc to its own start draws nothing');
  assert.deepEqual(arcToCubics(0, 0, 0, 5, 0, 0, 1, 4, 0), [[0, 0, 4, 0, 4, 0]], 'a zero radius is a line');
  const big = pathOps('M0 0A1 1 0 0 1 10 0');
  assert.equal(big.at(-1).split(' ').slice(4, 6).join(' '), '10 0', 'radii too small for the chord are enlarged');
});
