// The viewer with crafted documents: a page cut by the engine's budget says so on the page,
// and a package whose OFD.xml inflates past its declared size fails with a message that names it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deflateRawSync } from 'node:zlib';
import { ofdFixture, ofdXml, pageXml, textObject } from '../../support/ofd-fixture.mjs';
import { writeZip } from '../../../tools/lib/zip-write.mjs';
import { OFD_TYPE, openViewer, toasts, viewerSession } from './viewer-fixtures.mjs';

const crowded = pageXml(Array.from({ length: 30 }, (_, i) => textObject({ id: i + 1, text: `行${i}`, y: 5 + i * 8 })).join(''));
const bomb = writeZip([
  { name: 'OFD.xml', body: deflateRawSync(Buffer.alloc(16 * 1024 * 1024, 0x20)), size: ofdXml().length },
  { name: 'Doc_0/Document.xml', data: '' },
]);
const session = viewerSession({
  '/docs/crowded.ofd': { body: ofdFixture({ pages: [crowded] }), type: OFD_TYPE },
  '/docs/bomb.ofd': { body: bomb, type: OFD_TYPE },
});

/** Opens a served document as a dropped file would be, with the engine's limits changed. */
function openWithLimits(path, limits) {
  return session.page.evaluate(async ({ path, limits }) => {
    const { LIMITS } = await import('/ui/js/limits.js');
    Object.assign(LIMITS, limits);
    const { openFromFileObj } = await import('/ui/js/app/opening.js');
    const blob = await (await fetch(path)).blob();
    await openFromFileObj(new File([blob], path.split('/').pop()));
  }, { path, limits });
}

test('a page drawn in part carries the note of what was left out', async () => {
  await openViewer(session.page, session.url);
  await openWithLimits('/docs/crowded.ofd', { pageObjects: 12 });
  const note = await session.page.waitForSelector('#pages .page[data-index="0"] .page-note');
  assert.equal(await note.textContent(), '本页内容过多，只绘制了前 12 个对象');
  assert.equal(await session.page.$$eval('#pages .page[data-index="0"] svg text', (t) => t.length), 12);
});

test('an OFD.xml that inflates past its declared size fails the open, naming the entry', async () => {
  await openViewer(session.page, session.url);
  await openWithLimits('/docs/bomb.ofd', {});
  await session.page.waitForFunction(() => document.querySelector('#toasts .toast.err'));
  assert.deepEqual(await toasts(session.page), [`打开失败：条目 OFD.xml 解压后超过其声明的大小（${ofdXml().length} 字节），已停止解压`]);
});
