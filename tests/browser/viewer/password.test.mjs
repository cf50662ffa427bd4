// PDFs locked by a password: the page's own "输入密码" dialog, a wrong password said and asked
// again, giving up closing the tab with "已取消打开", the password kept nowhere; a file with an
// owner password only opens as any other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makePdf } from '../pdf-fixtures.mjs';
import { corpusSkip } from '../../support/paths.mjs';
import { PDF_TYPE, ofdOfPages, OFD_TYPE, openViewer, viewerSession, waitDocument, toasts } from './viewer-fixtures.mjs';

const PASSWORD = 'kx7-secret';

/** makePdf's two pages encrypted by qpdf with the given user and owner passwords. */
function lockedPdf(user, owner) {
  const dir = mkdtempSync(join(tmpdir(), 'lumvo-locked-'));
  try {
    writeFileSync(join(dir, 'in.pdf'), makePdf({ pages: [{ w: 595, h: 842, text: 'Locked 1' }, { w: 595, h: 842, text: 'Locked 2' }] }));
    execFileSync('qpdf', ['--encrypt', user, owner, '256', '--', join(dir, 'in.pdf'), join(dir, 'out.pdf')]);
    return readFileSync(join(dir, 'out.pdf'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const ctx = viewerSession({
  '/docs/locked.pdf': { body: lockedPdf(PASSWORD, 'owner-only-9'), type: PDF_TYPE },
  '/docs/owner.pdf': { body: lockedPdf('', 'owner-only-9'), type: PDF_TYPE },
  '/docs/plain.ofd': { body: ofdOfPages(2), type: OFD_TYPE },
});

const dialogShown = () => ctx.page.waitForSelector('dialog.dlg-password[open] input[type="password"]');
const dialogError = () => ctx.page.$eval('dialog.dlg-password .dlg-err', (e) => e.textContent);
const tabNames = () => ctx.page.$$eval('#tabList .tab .tab-name', (els) => els.map((e) => e.textContent));

async function answer(password) {
  await dialogShown();
  await ctx.page.fill('dialog.dlg-password input', password);
  await ctx.page.keyboard.press('Enter');
}

test('a wrong password is said and asked again; the right one opens the document, kept nowhere', async () => {
  await openViewer(ctx.page, ctx.url, '?src=/docs/locked.pdf');
  await dialogShown();
  assert.equal(await ctx.page.$eval('dialog.dlg-password .dlg-head', (e) => e.textContent), '输入密码');
  assert.equal(await dialogError(), '');
  await answer('wrong-one');
  await ctx.page.waitForFunction(() => document.querySelector('dialog.dlg-password[open] .dlg-err')?.textContent);
  assert.equal(await dialogError(), '密码不正确，请重新输入');
  assert.equal(await ctx.page.$eval('dialog.dlg-password input', (e) => e.value), '', 'the field starts empty again');
  await answer(PASSWORD);
  await waitDocument(ctx.page);
  assert.equal(await ctx.page.$('dialog'), null, 'the dialog is gone');
  assert.deepEqual(await tabNames(), ['locked.pdf']);
  const stored = await ctx.page.evaluate(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }));
  assert.ok(!stored.includes(PASSWORD), 'not in the page\'s storage');
  assert.ok(!ctx.logs.some((l) => l.text.includes(PASSWORD)), 'not in the console');
});

test('giving up, by 取消 or by Esc, closes the tab with "已取消打开"', async (t) => {
  const ways = [
    ['取消', () => ctx.page.click('dialog.dlg-password .dlg-foot .btn:not(.primary)')],
    ['Esc', () => ctx.page.keyboard.press('Escape')],
    ['Esc after a wrong password', async () => {
      await answer('wrong-one');
      await ctx.page.waitForFunction(() => document.querySelector('dialog.dlg-password[open] .dlg-err')?.textContent);
      await ctx.page.keyboard.press('Escape');
    }],
  ];
  for (const [name, giveUp] of ways) {
    await t.test(name, async () => {
      await openViewer(ctx.page, ctx.url, '?src=/docs/plain.ofd');
      await waitDocument(ctx.page);
      await ctx.page.evaluate(() => { window.__lumvo.open('/docs/locked.pdf'); }); // resolves only once the open is over
      await dialogShown();
      await giveUp();
      await ctx.page.waitForFunction(() => [...document.querySelectorAll('#toasts .toast')].some((e) => e.textContent === '已取消打开'));
      await ctx.page.waitForFunction(() => !document.getElementById('busy').classList.contains('on'));
      assert.deepEqual(await tabNames(), ['plain.ofd']);
      assert.equal(await ctx.page.$eval('#docName', (e) => e.textContent), 'plain.ofd');
      assert.ok(!(await toasts(ctx.page)).some((m) => m.startsWith('打开失败')));
    });
  }
});

test('a file with an owner password only opens without asking', async () => {
  await openViewer(ctx.page, ctx.url, '?src=/docs/owner.pdf');
  await waitDocument(ctx.page);
  assert.equal(await ctx.page.$('dialog'), null);
  assert.deepEqual(await tabNames(), ['owner.pdf']);
});

test('the corpus file locked by "abc" opens with it', { skip: corpusSkip('pdf') }, async () => {
  await openViewer(ctx.page, ctx.url, '?src=/corpus/pdf/issue6010_1.pdf');
  await answer('abc');
  await waitDocument(ctx.page);
  assert.deepEqual(await tabNames(), ['issue6010_1.pdf']);
});
