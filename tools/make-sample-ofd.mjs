#!/usr/bin/env node
// Writes Lumvo's own sample OFD document: two A4 pages with Chinese text (a letter and a
// small bill), lines, a frame, curves, a dashed line, a PNG image, an embedded TrueType
// font that holds some of the characters (the rest falls back to system fonts) and a
// Chinese outline. The output depends on nothing but Node and is the same on every run.
//   node tools/make-sample-ofd.mjs build/sample/lumvo-sample.ofd
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildTtf } from './lib/ttf-build.mjs';
import { sampleGlyphs } from './lib/sample-glyphs.mjs';
import { objectWriter } from './lib/ofd-objects.mjs';
import { ofdFixture, pageXml, pngOf } from '../tests/support/ofd-fixture.mjs';

const FONT_ID = 3;
const IMAGE_ID = 5;
const BILL = [
  ['品名', '数量', '单价', '金额'],
  ['工具箱', '2', '125.00', '250.00'],
  ['王牌文具', '10', '30.50', '305.00'],
  ['山田牌台灯', '3', '198.00', '594.00'],
  ['日用品', '1', '101.00', '101.00'],
];

function letterPage() {
  const o = objectWriter({ start: 10, font: FONT_ID, image: IMAGE_ID });
  const parts = [
    o.path('20 18 170 0.6', 'M 0 0 L 170 0', { stroke: '30 90 160', width: 0.6 }),
    o.text(20, 30, 8, 'Lumvo 示例文档', { fill: '30 90 160', attrs: 'Weight="700"' }),
    o.text(140, 30, 3.5, '二〇二六年十二月十四日', { fill: '90 90 90' }),
    o.text(20, 48, 4.5, '尊敬的用户：'),
    o.text(28, 58, 4.5, '您好！这是 Lumvo 阅读器自带的示例文档，用来展示 OFD 文件里的'),
    o.text(20, 66, 4.5, '文字、线条、图形与图片。文中的“一二三十上中王田日口工山土”等字'),
    o.text(20, 74, 4.5, '由文档内嵌的字体绘制，其余的字由系统字体补足。'),
    o.text(28, 82, 4.5, '下面是一份费用清单（金额单位：元）：'),
  ];
  const top = 92;
  const cols = [20, 75, 105, 145, 190];
  const rowH = 9;
  const rows = BILL.length + 1;
  parts.push(o.path(`${cols[0]} ${top} 170 ${rows * rowH}`, `M 0 0 L 170 0 L 170 ${rows * rowH} L 0 ${rows * rowH} C`, { stroke: '0 0 0', width: 0.4 }));
  parts.push(o.path(`${cols[0]} ${top} 170 ${rowH}`, `M 0 0 L 170 0 L 170 ${rowH} L 0 ${rowH} C`, { fill: '225 236 250' }));
  for (let r = 1; r < rows; r++) parts.push(o.path(`${cols[0]} ${top + r * rowH} 170 0`, 'M 0 0 L 170 0', { stroke: '120 120 120', width: 0.2 }));
  for (const x of cols.slice(1, -1)) parts.push(o.path(`${x} ${top} 0 ${rows * rowH}`, `M 0 0 L 0 ${rows * rowH}`, { stroke: '120 120 120', width: 0.2 }));
  BILL.forEach((row, r) => row.forEach((cell, c) => parts.push(o.text(cols[c] + 2, top + r * rowH + 6.5, 4, cell))));
  const total = BILL.slice(1).reduce((s, row) => s + Number(row[3]), 0).toFixed(2);
  parts.push(o.text(cols[0] + 2, top + BILL.length * rowH + 6.5, 4, '合计', { attrs: 'Weight="700"' }));
  parts.push(o.text(cols[3] + 2, top + BILL.length * rowH + 6.5, 4, total, { fill: '200 30 30', attrs: 'Weight="700"' }));
  parts.push(o.text(20, 160, 4.5, '此致'));
  parts.push(o.text(20, 168, 4.5, '敬礼！', { measured: true }));
  parts.push(o.text(150, 184, 4.5, 'Lumvo 团队'));
  parts.push(o.path('20 280 170 0', 'M 0 0 L 170 0', { stroke: '30 90 160', width: 0.3, attrs: 'DashPattern="2 1"' }));
  parts.push(o.text(95, 287, 3.5, '第 1 页', { fill: '90 90 90' }));
  return pageXml(parts.join(''));
}

function drawingPage() {
  const o = objectWriter({ start: 100, font: FONT_ID, image: IMAGE_ID });
  const parts = [
    o.text(20, 30, 6, '图形与图片', { fill: '30 90 160', attrs: 'Weight="700"' }),
    o.text(20, 44, 4, '直线、矩形、贝塞尔曲线、圆弧、虚线和半透明填充：'),
    o.path('20 50 80 50', 'M 0 0 L 80 0 L 80 50 L 0 50 C', { stroke: '30 90 160', width: 0.8 }),
    o.path('25 55 70 40', 'M 0 40 B 20 -20 50 60 70 0', { stroke: '200 30 30', width: 0.6 }),
    o.path('25 55 70 40', 'M 0 20 Q 35 -20 70 20', { stroke: '20 140 60', width: 0.5, attrs: 'DashPattern="1.5 1"' }),
    o.path('110 50 80 50', 'M 10 25 A 15 15 0 1 1 40 25 A 15 15 0 1 1 10 25 C', { fill: '250 200 40 160', stroke: '180 120 0' }),
    o.path('110 50 80 50', 'M 35 10 L 75 10 L 75 40 L 35 40 C', { fill: '30 90 160 110' }),
    o.text(20, 118, 4, '一张由工具生成的图片（PNG）：'),
    o.image('20 124 60 60'),
    o.path('20 124 60 60', 'M 0 0 L 60 0 L 60 60 L 0 60 C', { stroke: '0 0 0', width: 0.3 }),
    o.text(95, 135, 4, '图片在两处引用同一份资源：'),
    o.image('95 140 30 30'),
    o.vertical(180, 118, 5, '竖排文字示例'),
    o.text(20, 200, 4.5, '内嵌字体：一二三 十上中 王正丰 田日目口 工干土 山由甲申 回品'),
    o.text(20, 210, 4.5, '数字：0123456789 3.14'),
    o.text(20, 230, 4, '旋转的文字', { attrs: 'CTM="0.866 -0.5 0.5 0.866 0 0"' }),
    o.path('20 280 170 0', 'M 0 0 L 170 0', { stroke: '30 90 160', width: 0.3, attrs: 'DashPattern="2 1"' }),
    o.text(95, 287, 3.5, '第 2 页', { fill: '90 90 90' }),
  ];
  return pageXml(parts.join(''));
}

/** A 64 × 64 picture: a blue-to-teal gradient with a white ring. */
export function sampleImage() {
  return pngOf(64, 64, (x, y) => {
    const d = Math.hypot(x - 31.5, y - 31.5);
    if (d > 18 && d < 24) return [255, 255, 255];
    return [20 + x * 2, 90 + y * 2, 200 - x];
  });
}

/** The whole package as bytes. */
export function makeSampleOfd() {
  const font = buildTtf(sampleGlyphs(), { familyName: 'Lumvo Sample', psName: 'LumvoSample', format12: true });
  return ofdFixture({
    pages: [letterPage(), drawingPage()],
    fonts: [{ id: FONT_ID, name: 'Lumvo 示例字体', data: font }],
    images: { [IMAGE_ID]: sampleImage() },
    docInfo: '<ofd:Title>Lumvo 示例文档</ofd:Title><ofd:Author>Lumvo</ofd:Author><ofd:Creator>Lumvo</ofd:Creator>'
      + '<ofd:CreationDate>2026-12-14</ofd:CreationDate><ofd:Subject>示例</ofd:Subject>',
    bookmarks: [
      { name: '第一章 致用户的信', page: 1, children: [{ name: '1.1 费用清单', page: 1 }] },
      { name: '第二章 图形与图片', page: 2, children: [{ name: '2.1 曲线与圆弧', page: 2 }, { name: '2.2 图片', page: 2 }] },
    ],
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === resolve(process.argv[1])) {
  const out = process.argv[2];
  if (!out) {
    console.error('usage: node tools/make-sample-ofd.mjs <output.ofd>');
    process.exit(2);
  }
  const bytes = makeSampleOfd();
  mkdirSync(dirname(resolve(out)), { recursive: true });
  writeFileSync(out, bytes);
  console.log(`${out}: ${bytes.length} bytes`);
}
