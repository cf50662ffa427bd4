// Abbreviated path data to SVG path data.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { abbrToPathD, fillRule, fixed4 } from '../../ui/js/ofd/path.js';

test('abbreviated path data converts to absolute SVG commands', () => {
  const cases = [
    ['M 0 0 L 10 0 L 10 10 C', 'M0.0000 0.0000L10.0000 0.0000L10.0000 10.0000Z'],
    ['M 10 10 L 20 10 20 20', 'M10.0000 10.0000L20.0000 10.0000L20.0000 20.0000'],
    ['M 10 10 20 10', 'M10.0000 10.0000L20.0000 10.0000'],
    ['m 1 1 2 2', 'M1.0000 1.0000L3.0000 3.0000'],
    ['M 0 0 B 0 5 5 10 10 10', 'M0.0000 0.0000C0.0000 5.0000 5.0000 10.0000 10.0000 10.0000'],
    ['M 1 1 b 0 1 1 2 2 2', 'M1.0000 1.0000C1.0000 2.0000 2.0000 3.0000 3.0000 3.0000'],
    ['M 0 0 Q 5 5 10 0', 'M0.0000 0.0000Q5.0000 5.0000 10.0000 0.0000'],
    ['M 1 1 q 1 1 2 0', 'M1.0000 1.0000Q2.0000 2.0000 3.0000 1.0000'],
    ['M 0 0 A 5 5 0 0 1 10 0', 'M0.0000 0.0000A5 5 0 0 1 10.0000 0.0000'],
    ['M 2 2 a 5 5 30 1 0 1 1', 'M2.0000 2.0000A5 5 30 1 0 3.0000 3.0000'],
    ['M 0 0 T 1 1 2 2', 'M0.0000 0.0000T1.0000 1.0000T2.0000 2.0000'],
    ['S 1 1 L 2 2 C S 5 5 L 6 6 C', 'M1.0000 1.0000L2.0000 2.0000ZM5.0000 5.0000L6.0000 6.0000Z'],
    ['M 1 1 l 1 0 C l 0 1', 'M1.0000 1.0000L2.0000 1.0000ZL1.0000 2.0000'],
    ['M 0 0 L 5', 'M0.0000 0.0000'],
    ['M 0 0 L M 1 1', 'M0.0000 0.0000'],
    ['M 0 0 L 1e999 1', 'M0.0000 0.0000'],
    ['5 5 M 1 1', 'M1.0000 1.0000'],
    ['M 0 0 C 3 3 L 1 1', 'M0.0000 0.0000ZL1.0000 1.0000'],
    ['M 0 0 Z M 2 2 L 3 3', 'M0.0000 0.0000M2.0000 2.0000L3.0000 3.0000'],
    ['M 0 0 H 5 V 5 L 1 1', 'M0.0000 0.0000L1.0000 1.0000'],
    ['M 1,2 L 3,4', 'M1.0000 2.0000L3.0000 4.0000'],
    ['M 0 0 L 1e2 -.5', 'M0.0000 0.0000L100.0000 -0.5000'],
    ['M 5. 1.2.3', 'M5.0000 1.2000'],
    ['M 5. 1.2.3 4', 'M5.0000 1.2000L0.3000 4.0000'],
    ['L 1 1', 'L1.0000 1.0000'],
    ['', ''], [undefined, ''], ['x y z', ''],
  ];
  for (const [input, want] of cases) assert.equal(abbrToPathD(input), want, String(input));
});

test('coordinates round to four decimals, ties away from zero', () => {
  const cases = [[1.00005, '1.0001'], [-2.00005, '-2.0001'], [0.99999, '1.0000'], [123.456749, '123.4567'], [-0.00001, '0.0000'], [1e-9, '0.0000'], [1234567, '1234567.0000']];
  for (const [v, want] of cases) assert.equal(fixed4(v), want, String(v));
});

test('fill rules: Even-Odd in any spelling producers use, nonzero for the rest', () => {
  const cases = [['Even-Odd', 'evenodd'], ['even-odd', 'evenodd'], [' EvenOdd ', 'evenodd'], ['NonZero', 'nonzero'], ['', 'nonzero'], [undefined, 'nonzero'], ['Even', 'nonzero']];
  for (const [rule, want] of cases) assert.equal(fillRule(rule), want, String(rule));
});
