// A page's text in reading order (copying a page, the OFD text layer), in Node: lines and
// spaces, and small made-up layouts of invoices and forms — a title beside a column of
// fields, labels in one column and their values in the next, a box of text beside a box of
// fields, two boxes of fields side by side, a table's rows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readingText, readingOrder } from '../../ui/js/find/reading-order.js';

/** A run of square characters `size` mm wide from (x, y) (top left), `gap` mm apart, across or down the page. */
function run(str, x, y, { gap = 0, size = 1, angle = 0, vertical = false } = {}) {
  const chars = Array.from({ length: str.length }, (_, k) => (vertical
    ? { x, y: y + k * (size + gap), w: size, h: size }
    : { x: x + k * (size + gap), y, w: size, h: size }));
  return { str, chars, angle, vertical, fontSize: size };
}

/** One run wrapped in its box: `perLine` characters to a line, lines `pitch` mm apart. */
function wrapped(str, x, y, { perLine, pitch, size }) {
  const chars = Array.from({ length: str.length }, (_, k) => ({ x: x + (k % perLine) * size, y: y + Math.floor(k / perLine) * pitch, w: size, h: size }));
  return { str, chars, angle: 0, vertical: false, fontSize: size };
}

const CODE = '0123456789+-*/<>0123456789+-*/';

test('lines top to bottom, runs left to right, spaces for gaps, columns of vertical text right to left', () => {
  const runs = [
    run('第二行', 0, 10),
    run('右', 20, 0),
    run('左边', 0, 0),
    run('Total', 0, 20),
    run('12', 6, 20), // one character's gap after "Total"
    run('34', 8, 20), // straight after "12"
    run('右列', 90, 0, { vertical: true }),
    run('左列', 80, 0, { vertical: true }),
    run('spaced', 0, 30, { gap: 1 }),
    run('out', 12, 30, { gap: 1 }), // the run's own letter spacing, no wider
    run('note', 0, 40, { size: 3 }),
    run('1)', 13, 39.5, { size: 2 }), // a footnote's mark, raised
    run('水印', 50, 50, { angle: 45 }), // at a slant: read last
  ];
  assert.equal(readingText({ runs }), '左边 右\n右列\n左列\n第二行\nTotal 1234\nspacedout\nnote 1)\n水印');
});

test('layouts of invoices and forms: a label keeps its value, one to a line', () => {
  const cases = [
    ['a title beside a column of fields', [
      run('增值税电子普通发票', 40, 5, { size: 6 }),
      run('发票代码：0500', 110, 6, { size: 3 }),
      run('发票号码：9999', 110, 10.5, { size: 3 }),
    ], '增值税电子普通发票\n发票代码：0500\n发票号码：9999'],
    ['labels in one column, their values in the next, a box of wrapped text beside them', [
      run('名称：', 10, 30, { size: 3 }),
      run('税号：', 10, 35, { size: 3 }),
      run('地址：', 10, 40, { size: 3 }),
      run('甲公司', 30, 30, { size: 3 }),
      run('91500000MA01', 30, 35, { size: 3 }),
      run('北京市', 30, 40, { size: 3 }),
      wrapped(CODE, 120, 29, { perLine: 10, pitch: 4, size: 4 }),
    ], `名称： 甲公司\n税号： 91500000MA01\n地址： 北京市\n${CODE}`],
    ['a label beside each value, a vertical title before them and a boxed title and text after', [
      run('购买方', 2, 30, { size: 3, vertical: true }),
      run('名称：甲公司', 10, 30, { size: 3 }),
      run('税号：111', 10, 35, { size: 3 }),
      run('密码区', 100, 30, { size: 3, vertical: true }),
      wrapped(CODE, 110, 29.5, { perLine: 10, pitch: 3.6, size: 3.5 }),
    ], `购买方\n名称：甲公司\n税号：111\n密码区\n${CODE}`],
    ['two boxes of fields side by side, rows lined up', [
      run('名称：甲公司', 10, 50, { size: 3 }),
      run('税号：111', 10, 55, { size: 3 }),
      run('名称：乙公司', 110, 50, { size: 3 }),
      run('税号：222', 110, 55, { size: 3 }),
    ], '名称：甲公司\n税号：111\n名称：乙公司\n税号：222'],
    ['a table without room between its rows', [
      run('项目', 10, 70, { size: 3 }), run('数量', 60, 70, { size: 3 }), run('金额', 110, 70, { size: 3 }),
      run('餐费', 10, 73, { size: 3 }), run('4', 60, 73, { size: 3 }), run('100.00', 110, 73, { size: 3 }),
      run('住宿', 10, 76, { size: 3 }), run('1', 60, 76, { size: 3 }), run('300.00', 110, 76, { size: 3 }),
    ], '项目 数量 金额\n餐费 4 100.00\n住宿 1 300.00'],
  ];
  for (const [what, runs, want] of cases) assert.equal(readingText({ runs }), want, what);
});

test('a run wrapped over lines keeps its characters where they are drawn, each once', () => {
  const runs = [run('名称：', 10, 0, { size: 4 }), wrapped(CODE, 40, 0, { perLine: 12, pitch: 4.4, size: 4 })];
  const lines = readingOrder(runs);
  const units = lines.flat().filter((e) => e.run === 1).map(({ from, to }) => [from, to]);
  assert.deepEqual(units, [[0, 12], [12, 24], [24, 30]]);
});
