// Crafted OFD documents shared by the hostile-input benches: large images, deep nesting,
// pages of very many objects and a very long outline.
import { ofdFixture, pageXml, pathObject, textObject, imageObject } from '../tests/support/ofd-fixture.mjs';
import { genericRegion, jbig2File, pageInfo } from '../tests/support/jbig2-fixture.mjs';

export function manyObjects(n) {
  const objects = [];
  for (let i = 0; i < n; i++) objects.push(textObject({ id: i + 1, text: `第${i}行`, x: (i % 7) * 28, y: 5 + (i % 280) }));
  return ofdFixture({ pages: [pageXml(objects.join(''))] });
}

/** 100,000 one-character text objects after one TextCode of 5 MB. */
export function manyObjectsAndLongCode() {
  const objects = [textObject({ id: 1, text: 'ABCDE'.repeat(1024 * 1024) })];
  for (let i = 0; i < 100000; i++) objects.push(textObject({ id: i + 2, text: '字', x: (i % 7) * 28, y: 5 + (i % 280) }));
  return ofdFixture({ pages: [pageXml(objects.join(''))] });
}

/** A scan page: a JBIG2 image declaring 60000 × 60000 pixels (1.6 KB) and a line of text. */
export function hugeJbig2() {
  const scan = jbig2File([pageInfo(60000, 60000), genericRegion(1, 60000, 60000, new Array(1500).fill(0))]);
  return ofdFixture({ pages: [pageXml(imageObject({ resource: 5, boundary: '0 0 210 297' }) + textObject({ text: '扫描件' }))], images: { 5: { file: 'scan.jb2', data: scan } } });
}

const nested = (open, close, n, inner = '') => open.repeat(n) + inner + close.repeat(n);

export function deepOutline(n) {
  const marks = nested('<ofd:Bookmark Name="第一章"><ofd:Dest Type="XYZ" PageID="1"/>', '</ofd:Bookmark>', n);
  return ofdFixture({ pages: [pageXml(textObject({ text: '正文' }))], rootExtra: `<ofd:Bookmarks>${marks}</ofd:Bookmarks>` });
}

export function deepPage(n) {
  return ofdFixture({ pages: [pageXml(textObject({ text: '表面' }) + nested('<ofd:PageBlock>', '</ofd:PageBlock>', n, textObject({ id: 2, text: '深处' })))] });
}

// A quarter of a million outline entries: the time to open, then to the first rows of 目录 and
// the longest task meanwhile (the outline is read in slices up to its budget, its rows made
// only near the view).
export function hugeOutline(entries = 250000, perChapter = 500) {
  const go = (id) => `<ofd:Actions><ofd:Action Event="CLICK"><ofd:Goto><ofd:Dest Type="XYZ" PageID="${id}"/></ofd:Goto></ofd:Action></ofd:Actions>`;
  const chapters = [];
  for (let c = 0; c * perChapter < entries; c++) {
    const sections = [];
    for (let k = 1; k < perChapter && c * perChapter + k < entries; k++) sections.push(`<ofd:OutlineElem Title="${k}节"/>`);
    chapters.push(`<ofd:OutlineElem Title="第${c + 1}章">${go(1 + (c % 3))}${sections.join('')}</ofd:OutlineElem>`);
  }
  return ofdFixture({ pages: [0, 1, 2].map((i) => pageXml(pathObject({ id: 10 + i }))), rootExtra: `<ofd:Outlines>${chapters.join('')}</ofd:Outlines>` });
}
