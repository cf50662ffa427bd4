// Pure pieces of the page renderer: character gaps, colours, dash patterns, rotation frames.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseDelta } from '../../ui/js/ofd/text.js';
import { colorValue } from '../../ui/js/ofd/colors.js';
import { dashArray } from '../../ui/js/ofd/objects.js';
import { mimeOf } from '../../ui/js/ofd/images.js';
import { rotationFrame, MM2PX } from '../../ui/js/ofd/render.js';

test('parseDelta expands "g" groups and stops at n − 1 gaps', () => {
  const cases = [
    ['g 4 5.7996 5.7572 g 2 5.7996', 8, [5.7996, 5.7996, 5.7996, 5.7996, 5.7572, 5.7996, 5.7996]],
    ['g 3 2.5 1.2', 6, [2.5, 2.5, 2.5, 1.2]],
    ['g x 3 1 2', 4, [1, 2]],
    ['1 2 3 4 5', 3, [1, 2]],
    ['G 4.5 1', 9, [1, 1, 1, 1]],
    ['g 0 5 2', 3, [2]],
    ['g 2', 5, []],
    ['1,2 3', 5, [1, 3]],
    ['2mm x 3', 5, [2, 3]],
    ['5', 1, []], ['', 4, []], [undefined, 4, []],
  ];
  for (const [text, n, want] of cases) assert.deepEqual(parseDelta(text, n), want, `${text} / ${n}`);
});

test('colours: components, alpha and hexadecimal values', () => {
  const cases = [
    ['255 0 0', 'rgb(255,0,0)'], ['255 0 0 128', 'rgba(255,0,0,0.502)'], ['0 0 0 255', 'rgb(0,0,0)'],
    ['FF0000', '#FF0000'], ['#00ff0080', '#00ff0080'], ['128', undefined], ['1 2', undefined],
    [' 10  20 30 ', 'rgb(10,20,30)'], ['10 20 30 0 99', 'rgba(10,20,30,0.000)'], ['10 20 3x', undefined],
    ['12345', undefined], ['', undefined], [undefined, undefined],
    ['javascript:alert(1)', undefined], ['1 2 3" onload="x', undefined],
  ];
  for (const [v, want] of cases) assert.equal(colorValue(v), want, String(v));
});

test('dash patterns: all-zero and unreadable patterns stay solid', () => {
  const cases = [['3 2', '3 2'], ['0 0', undefined], ['0', undefined], ['1.5  0.5', '1.5 0.5'], ['3mm 2', '3 2'], ['3 x', undefined], ['', undefined], [undefined, undefined]];
  for (const [v, want] of cases) assert.equal(dashArray(v), want, String(v));
});

test('media types by extension', () => {
  const cases = [['a/b.JPG', 'image/jpeg'], ['x.jpeg', 'image/jpeg'], ['x.png', 'image/png'], ['x.tif', 'image/tiff'], ['x.jb2', 'image/jbig2'], ['x.svg', 'application/octet-stream'], ['png', 'image/png'], ['noext', 'application/octet-stream']];
  for (const [p, want] of cases) assert.equal(mimeOf(p), want, p);
});

test('rotation frames turn the canvas and normalise the angle', () => {
  const cases = [
    [0, { rot: 0, cw: 210, ch: 297, transform: undefined }],
    [90, { rot: 90, cw: 297, ch: 210, transform: 'translate(297 0) rotate(90)' }],
    [180, { rot: 180, cw: 210, ch: 297, transform: 'translate(210 297) rotate(180)' }],
    [-90, { rot: 270, cw: 297, ch: 210, transform: 'translate(0 210) rotate(270)' }],
    [450, { rot: 90, cw: 297, ch: 210, transform: 'translate(297 0) rotate(90)' }],
  ];
  for (const [r, want] of cases) assert.deepEqual(rotationFrame(210, 297, r), want, String(r));
  assert.equal(297 * MM2PX, 1122.5196850393702);
});
