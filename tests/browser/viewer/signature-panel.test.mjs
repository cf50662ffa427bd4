// The signature panel in the real page: without a host it lists what the document declares
// and says that checking needs the desktop program; with a host it shows the host's verdicts
// and checks; a click on a drawn seal opens it on that signature. And the trusted roots in the
// settings.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { openBrowser, setTimeZone } from '../../support/browser.mjs';
import { corpus, corpusSkip } from '../../support/paths.mjs';
import { loadViewer } from '../shell/viewer-page.mjs';
import { hostPage, hostCalls } from '../shell/fake-host.mjs';

const skip = corpusSkip('ofd');
const DOC = '/corpus/ofd/SignScaleError.ofd';
const SEAL = '浙江省电子发票(票据)综合服务平台专用章';
const DESCRIPTION = 'Doc_0/Signs/Sign_0/Signature.xml';

let ctx;
before(async () => { ctx = await openBrowser(); });
after(async () => { await ctx?.close(); });

const cards = (page) => page.$$eval('#sigList .sig-card', (els) => els.map((c) => ({
  file: c.dataset.file,
  verdict: c.querySelector('.sig-verdict').textContent,
  verdictClass: c.querySelector('.sig-verdict').className,
  title: c.querySelector('.sig-title').textContent,
  rows: Object.fromEntries([...c.querySelectorAll('.sig-row')].map((r) => [r.children[0].textContent, r.children[1].textContent])),
  checks: [...c.querySelectorAll('.sig-check')].map((k) => [k.dataset.check, k.className.split(' ')[1], k.querySelector('.sig-mark').textContent]),
  focused: c.classList.contains('focus'),
})));
const notes = (page) => page.$$eval('#sigList .sig-note', (els) => els.map((e) => e.textContent));

function check(key, state, detail = '') {
  return { key, name: key, state, detail };
}

function report(path) {
  const passed = ['files', 'signedHash', 'value', 'sealSignature', 'validity'].map((k) => check(k, 'passed'));
  return {
    path, rootsSet: false, allValid: false, error: null,
    signatures: [
      {
        id: '1', kind: 'Seal', file: `/${DESCRIPTION}`, sesVersion: 4, signingTime: '2022-10-31 06:16:35', declaredTime: '',
        seal: { name: SEAL, id: 'ZhelibanTaxSeal', validFrom: '2021-12-29 02:51:02', validTo: '2023-12-29 02:51:02' },
        signer: { subject: 'CN=签章者', issuer: 'CN=颁发者', notBefore: '2021-04-16 00:00:00', notAfter: '2031-12-30 00:00:00' },
        stamps: [{ pageRef: '2', page: 1, boundary: '87 4 34 26' }],
        checks: [...passed, check('chain', 'notChecked', '未验证证书链（未设置受信任的根证书）')],
        verdict: 'valid', verdictText: '签名有效',
      },
      {
        id: '2', kind: 'Sign', file: '/Doc_0/Signs/Sign_1/Signature.xml', sesVersion: 1, signingTime: '', declaredTime: '20221031',
        seal: null, signer: null, stamps: [],
        checks: [check('files', 'failed', '文件摘要不符：/Doc_0/Pages/Page_0/Content.xml'), ...passed.slice(1), check('chain', 'notChecked')],
        verdict: 'modified', verdictText: '文档已被修改',
      },
    ],
  };
}

async function openSigned(page) {
  await page.evaluate((p) => window.__lumvo.open(p), DOC);
  await page.waitForSelector('#pages [data-signature]', { timeout: 30000 });
}

test('without a host the panel lists the seal as the document declares it and checks nothing', { skip }, async () => {
  const page = await hostPage(ctx, { replies: null });
  await setTimeZone(page, 'Asia/Shanghai');
  await loadViewer(page, ctx.url);
  await openSigned(page);
  await page.click('#btnSignatures');
  await page.waitForSelector('#sigList .sig-card');
  const [card] = await cards(page);
  assert.equal(card.file, DESCRIPTION);
  assert.equal(card.verdict, '未验证');
  assert.equal(card.title, `签章 · ${SEAL}`);
  assert.equal(card.rows['印章编号'], 'ZhelibanTaxSeal');
  assert.equal(card.rows['印章有效期'], '2021-12-29 02:51:02 至 2023-12-29 02:51:02');
  assert.equal(card.rows['签名时间'], '2022-10-31 14:16:35（UTC+08:00）', 'the signing time in the user\'s zone');
  assert.match(card.rows['位置'], /^第 1 页/);
  assert.deepEqual(card.checks, []);
  assert.match((await notes(page))[0], /检查签名需要桌面程序/);
  await page.close();
});

test('with a host the panel shows each verdict and check, and a click on the seal focuses its signature', { skip }, async () => {
  const bytes = [...readFileSync(join(corpus('ofd'), 'SignScaleError.ofd'))];
  const page = await hostPage(ctx, { replies: { read_file: bytes, verify_signatures: report('/docs/signed.ofd') } });
  await loadViewer(page, ctx.url);
  await page.evaluate(() => window.__lumvo.open('/docs/signed.ofd'));
  await page.waitForSelector('#pages [data-signature]', { timeout: 30000 });
  assert.equal(await page.$eval('#signatures', (e) => e.classList.contains('on')), false);

  // Clicked where the user sees it: the page's text layer lies over the seal.
  const seal = await page.$eval('#pages [data-signature]', (e) => { const r = e.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; });
  await page.mouse.click(seal.x, seal.y);
  await page.waitForSelector('#sigList .sig-card.focus');
  assert.deepEqual(await hostCalls(page, 'verify_signatures'), [{ path: '/docs/signed.ofd' }]);
  const [valid, modified] = await cards(page);
  assert.deepEqual([valid.verdict, valid.verdictClass, valid.focused], ['签名有效', 'sig-verdict valid', true]);
  assert.equal(valid.rows['签章者'], 'CN=签章者');
  assert.equal(valid.rows['颁发者'], 'CN=颁发者');
  assert.equal(valid.rows['证书有效期'], '2021-04-16 00:00:00 至 2031-12-30 00:00:00');
  assert.deepEqual(valid.checks.at(-1), ['chain', 'notChecked', '–']);
  assert.deepEqual([modified.verdict, modified.verdictClass, modified.focused, modified.title], ['文档已被修改', 'sig-verdict modified', false, '签名 · 2']);
  assert.deepEqual(modified.checks[0], ['files', 'failed', '✗']);
  assert.match((await notes(page)).at(-1), /未设置受信任的根证书/);

  await page.click('#btnSignatures');
  assert.equal(await page.$eval('#signatures', (e) => e.classList.contains('on')), false);
  await page.close();
});

test('a report the host cannot make is said in the panel, never as a verdict', { skip }, async () => {
  const bytes = [...readFileSync(join(corpus('ofd'), 'SignScaleError.ofd'))];
  const page = await hostPage(ctx, { replies: { read_file: bytes, verify_signatures: { error: '无法读取文件：/docs/gone.ofd（文件不存在）' } } });
  await loadViewer(page, ctx.url);
  await page.evaluate(() => window.__lumvo.open('/docs/gone.ofd'));
  await page.waitForSelector('#pages [data-signature]', { timeout: 30000 });
  await page.click('#btnSignatures');
  await page.waitForFunction(() => /无法检查签名/.test(document.getElementById('sigList').textContent));
  assert.deepEqual(await cards(page), []);
  await page.close();
});

test('the settings list the trusted roots, add them through the host and remove them', async () => {
  const roots = [{ id: 'ab'.repeat(32), subject: 'CN=测试根证书', issuer: 'CN=测试根证书', notAfter: '2040-01-01 00:00:00' }];
  const page = await hostPage(ctx, { replies: { trusted_roots: roots, add_trusted_root: '已添加 1 个受信任的根证书', remove_trusted_root: '已删除根证书' } });
  await loadViewer(page, ctx.url);
  await page.click('#btnSettings');
  await page.waitForSelector('#rootList .root-row');
  assert.equal(await page.$eval('#rootList .root-row b', (e) => e.textContent), 'CN=测试根证书');
  await page.click('#btnAddRoot');
  await page.click('#rootList .root-remove');
  await page.waitForFunction(() => window.__fakeHost.calls.some(([c]) => c === 'remove_trusted_root'));
  assert.equal((await hostCalls(page, 'add_trusted_root')).length, 1);
  assert.deepEqual(await hostCalls(page, 'remove_trusted_root'), [{ id: roots[0].id }]);

  const bare = await hostPage(ctx, { replies: null });
  await loadViewer(bare, ctx.url);
  await bare.click('#btnSettings');
  assert.equal(await bare.$eval('#btnAddRoot', (b) => b.disabled), true);
  assert.match(await bare.$eval('#rootList', (e) => e.textContent), /桌面程序/);
  await page.close();
  await bare.close();
});
