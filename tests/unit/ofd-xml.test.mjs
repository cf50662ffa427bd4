// Lenient numbers, boxes and package paths of the OFD engine.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { num, nums, parseBox, dirOf, resolvePath } from '../../ui/js/ofd/xml.js';
import { normalize } from '../../ui/js/zip.js';

test('num reads the leading number of a value or falls back', () => {
  const cases = [
    [undefined, 7, 7], ['', 7, 7], ['3.5mm', 0, 3.5], ['  -2e1x', 0, -20], ['+.5', 0, 0.5],
    ['abc', 9, 9], ['1e999', 4, 4], ['Infinity', 4, 4], ['0', 4, 0], ['12.', 0, 12],
  ];
  for (const [v, d, want] of cases) assert.equal(num(v, d), want, `num(${v})`);
});

test('nums cuts at white space and commas, drops pieces without a number, checks the count', () => {
  const cases = [
    ['1 2,3 ,4', undefined, [1, 2, 3, 4]], ['1 x 2', undefined, [1, 2]], ['', 2, undefined],
    [undefined, 2, undefined], ['1 0 0 1 0 0', 6, [1, 0, 0, 1, 0, 0]], ['1 0 0 1 0', 6, undefined],
    [' 5mm 6 ', 2, [5, 6]],
  ];
  for (const [v, count, want] of cases) assert.deepEqual(nums(v, count), want, `nums(${v})`);
});

test('parseBox wants exactly four numbers', () => {
  assert.deepEqual(parseBox('0,0,210,297'), { x: 0, y: 0, w: 210, h: 297 });
  assert.deepEqual(parseBox('1 2 3 4'), { x: 1, y: 2, w: 3, h: 4 });
  assert.equal(parseBox('0 0 210'), undefined);
  assert.equal(parseBox(undefined), undefined);
});

test('dirOf and resolvePath give package paths', () => {
  assert.equal(dirOf('Doc_0/Res/a.png'), 'Doc_0/Res');
  assert.equal(dirOf('OFD.xml'), '');
  const cases = [
    ['', 'Doc_0/Document.xml', 'Doc_0/Document.xml'],
    ['Doc_0', 'Pages/Page_0/Content.xml', 'Doc_0/Pages/Page_0/Content.xml'],
    ['Doc_0/Res', '../Res/font_1.ttf', 'Doc_0/Res/font_1.ttf'],
    ['Doc_0', '.\\Res\\image_5.png', 'Doc_0/Res/image_5.png'],
    ['Doc_0/Res', '/Doc_0/Res/a.png', 'Doc_0/Res/a.png'],
    ['Doc_0', '/a/../b.png', 'a/../b.png'],
    ['Doc_0', '', ''], ['Doc_0', undefined, ''],
    ['a', '../../../x', 'x'], ['Doc_0', '  Res//a.png ', 'Doc_0/Res/a.png'],
    // the short way for plain paths must agree with the long one
    ['Doc_0/../Doc_1', 'a.png', 'Doc_1/a.png'], ['Doc_0/', 'a.png', 'Doc_0/a.png'], ['Doc_0', 'Res/./a.png', 'Doc_0/Res/a.png'],
    ['Doc_0', 'Res/', 'Doc_0/Res'], ['Doc_0', '..a.png', 'Doc_0/..a.png'], ['Doc_0', 'Res/..', 'Doc_0'],
    [' Doc_0', 'a b.png', ' Doc_0/a b.png'], ['Doc_0', 'a\nb/../c', 'Doc_0/c'],
  ];
  for (const [base, rel, want] of cases) assert.equal(resolvePath(base, rel), want, `${base} + ${rel}`);
});

test('ZIP entry names are normalised only at the front and in their slashes', () => {
  const cases = [
    ['./OFD.xml', 'OFD.xml'], ['/OFD.xml', 'OFD.xml'], ['.\\OFD.xml', 'OFD.xml'], ['//a', '/a'],
    ['././a/b', 'a/b'], ['Doc_0\\Document.xml', 'Doc_0/Document.xml'], ['a/../b', 'a/../b'], ['A.xml', 'A.xml'],
  ];
  for (const [name, want] of cases) assert.equal(normalize(name), want, name);
});
