#!/usr/bin/env node
// Generates large synthetic OFD documents for benchmarks and stress tests: N A4 pages of
// Chinese text in an embedded font, ruled lines, a curve and one image shared by every
// page, with a bookmark every 50 pages. Deterministic for a given page count.
//   node tools/gen-ofd.mjs --pages 1000 build/bench/gen-1000.ofd [--stored]
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildTtf } from './lib/ttf-build.mjs';
import { sampleGlyphs } from './lib/sample-glyphs.mjs';
import { objectWriter } from './lib/ofd-objects.mjs';
import { ofdFixture, pageXml } from '../tests/support/ofd-fixture.mjs';
import { sampleImage } from './make-sample-ofd.mjs';

const FONT_ID = 3;
const IMAGE_ID = 5;
const PHRASES = [
  '一二三十上中王田日口工山土', '本页由生成工具写出，用于测量打开与绘制的速度。', '内嵌字体绘制部分文字，其余由系统字体补足。',
  '甲乙丙丁戊己庚辛壬癸', '合计金额：1250.00 元', '山川日月，工整田园。', '第三季度报告摘要',
];

function pageContent(index) {
  const o = objectWriter({ start: 10, font: FONT_ID, image: IMAGE_ID });
  const parts = [
    o.text(20, 25, 7, `第 ${index + 1} 页 生成的文档`, { fill: '30 90 160' }),
    o.path('20 30 170 0', 'M 0 0 L 170 0', { stroke: '30 90 160', width: 0.5 }),
    o.image('150 40 40 40'),
  ];
  for (let line = 0; line < 24; line++) {
    const y = 45 + line * 9;
    const x = line < 5 ? 20 : 20 + (line % 3);
    parts.push(o.text(x, y, 4.2, PHRASES[(index + line) % PHRASES.length]));
    if (line % 6 === 5) parts.push(o.path(`20 ${y + 2} 120 0`, 'M 0 0 L 120 0', { stroke: '150 150 150', width: 0.2, attrs: 'DashPattern="1 1"' }));
  }
  parts.push(o.path('20 265 170 20', `M 0 10 B 40 ${index % 20} 120 ${20 - (index % 20)} 170 10`, { stroke: '200 30 30', width: 0.4 }));
  return pageXml(parts.join(''));
}

function bookmarks(pages) {
  const marks = [];
  for (let p = 0; p < pages; p += 50) marks.push({ name: `第 ${p + 1} 页起`, page: p + 1 });
  return marks;
}

/** A generated document of `pages` pages as bytes; method 8 (DEFLATE) or 0 (stored). */
export function generateOfd(pages, { method = 8 } = {}) {
  const font = buildTtf(sampleGlyphs(), { familyName: 'Lumvo Sample', psName: 'LumvoSample' });
  return ofdFixture({
    pages: Array.from({ length: pages }, (_, i) => pageContent(i)),
    fonts: [{ id: FONT_ID, name: 'Lumvo 示例字体', data: font }, { id: 4, name: '宋体' }],
    images: { [IMAGE_ID]: sampleImage() },
    docInfo: `<ofd:Title>生成的文档（${pages} 页）</ofd:Title><ofd:Creator>Lumvo gen-ofd</ofd:Creator>`,
    bookmarks: bookmarks(pages),
    method,
  });
}

function parseArgs(argv) {
  const args = { pages: NaN, out: null, method: 8 };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--pages') args.pages = Number(argv[++i]);
    else if (argv[i] === '--stored') args.method = 0;
    else args.out = argv[i];
  }
  return args;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === resolve(process.argv[1])) {
  const { pages, out, method } = parseArgs(process.argv.slice(2));
  if (!out || !Number.isInteger(pages) || pages < 1) {
    console.error('usage: node tools/gen-ofd.mjs --pages N <output.ofd> [--stored]');
    process.exit(2);
  }
  const bytes = generateOfd(pages, { method });
  mkdirSync(dirname(resolve(out)), { recursive: true });
  writeFileSync(out, bytes);
  console.log(`${out}: ${pages} pages, ${bytes.length} bytes`);
}
