// The signature panel on what the host reports and on what the page reads itself: the amber
// verdict of a signature that leaves files uncovered and the list of those files, a card's
// warnings, a long verdict read whole, times in the user's zone, seals that are only
// pictures, a package with two entries of one name, and a hostile signature value.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, setTimeZone } from '../../support/browser.mjs';
import { NS, ofdFixture, ofdPackage, pageXml, resXml, sesSignature, signatureFiles, tinyPng } from '../../support/ofd-fixture.mjs';
import { loadViewer } from '../shell/viewer-page.mjs';
import { hostPage } from '../shell/fake-host.mjs';

const SEAL_PICTURES_ONLY = '此文件不含电子签章，页面上的印章是图片，无法在此验证真伪；数电票请到税务部门的查验平台核验';
const PAGES = [pageXml(), pageXml(), pageXml()];

/** A document of three pages with one signature whose value is `value`, stamped on page 1. */
const signedDoc = (value) => ofdFixture({
  pages: PAGES,
  signatures: 'Doc_0/Signs/Signatures.xml',
  files: signatureFiles({ value, stamps: [{ page: 1, box: '10 10 40 40' }] }),
});

/** A document without signatures whose page 1 carries one annotation. */
function annotatedDoc(annot) {
  return ofdFixture({
    pages: PAGES,
    images: { 5: tinyPng() },
    rootExtra: '<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>',
    files: {
      'Doc_0/Annots/Annotations.xml': `<ofd:Annotations xmlns:ofd="${NS}"><ofd:Page PageID="1"><ofd:FileLoc>P0/A.xml</ofd:FileLoc></ofd:Page></ofd:Annotations>`,
      'Doc_0/Annots/P0/A.xml': `<ofd:PageAnnot xmlns:ofd="${NS}">${annot}</ofd:PageAnnot>`,
    },
  });
}
const annot = (type, content, extra = '') => `<ofd:Annot ID="1" Type="${type}" ${extra}><ofd:Appearance Boundary="10 10 40 40">${content}</ofd:Appearance></ofd:Annot>`;
const IMAGE = '<ofd:ImageObject ID="2" ResourceID="5" Boundary="0 0 40 40"/>';
const PATH = '<ofd:PathObject ID="3" Boundary="0 0 40 40"><ofd:AbbreviatedData>M 0 0 L 40 40</ofd:AbbreviatedData></ofd:PathObject>';

/** The package of a plain document with its entries listed again under `extra` names. */
function collidingDoc(extra) {
  const files = [
    { name: 'OFD.xml', data: `<?xml version="1.0" encoding="UTF-8"?><ofd:OFD xmlns:ofd="${NS}" Version="1.0"><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>` },
    { name: 'Doc_0/Document.xml', data: `<?xml version="1.0" encoding="UTF-8"?><ofd:Document xmlns:ofd="${NS}"><ofd:CommonData><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea></ofd:CommonData><ofd:Pages>${[0, 1, 2].map((i) => `<ofd:Page ID="${i + 1}" BaseLoc="Pages/Page_${i}/Content.xml"/>`).join('')}</ofd:Pages></ofd:Document>` },
    ...PAGES.map((data, i) => ({ name: `Doc_0/Pages/Page_${i}/Content.xml`, data })),
    { name: 'Doc_0/PublicRes.xml', data: resXml() },
  ];
  return ofdPackage([...files, ...extra.map((name) => ({ name, data: PAGES[0] }))]);
}

// a value of a million and a half empty elements, 3 MB inflated and a few kB in the package
const nullsValue = () => {
  const body = Buffer.from(new Uint16Array(1_500_000).fill(0x0005).buffer);
  return Buffer.concat([Buffer.from([0x30, 0x83, body.length >> 16, (body.length >> 8) & 0xff, body.length & 0xff]), body]);
};

const mounts = {
  '/docs/stamp-image.ofd': annotatedDoc(annot('Stamp', IMAGE)),
  '/docs/watermark-image.ofd': annotatedDoc(annot('Watermark', IMAGE)),
  '/docs/stamp-path.ofd': annotatedDoc(annot('Stamp', PATH)),
  '/docs/stamp-hidden.ofd': annotatedDoc(annot('Stamp', IMAGE, 'Visible="false"')),
  '/docs/link-image.ofd': annotatedDoc(annot('Link', IMAGE)),
  '/docs/colliding.ofd': collidingDoc(['doc_0/pages/page_1/content.xml']),
  '/docs/signed.ofd': signedDoc(sesSignature({ data: tinyPng() })),
  '/docs/nulls.ofd': signedDoc(nullsValue()),
};

let ctx;
before(async () => {
  ctx = await openBrowser({ mounts: Object.fromEntries(Object.entries(mounts).map(([path, body]) => [path, { body, type: 'application/octet-stream' }])) });
});
after(async () => { await ctx?.close(); });

/** A fresh viewer (with a fake host answering `replies`, none for null) whose clock is eight hours ahead of UTC. */
async function viewerIn(replies) {
  const page = await hostPage(ctx, { replies });
  await setTimeZone(page, 'Asia/Shanghai');
  await loadViewer(page, ctx.url);
  return page;
}

/** Opens `path`, opens the panel and waits for its answer. */
async function panelOf(page, path) {
  await page.evaluate((p) => window.__lumvo.open(p), path);
  await page.waitForSelector('#pages .page svg', { timeout: 30000 });
  await page.click('#btnSignatures');
  await page.waitForFunction(() => {
    const list = document.getElementById('sigList');
    return list.children.length && !list.textContent.includes('正在检查签名');
  });
  return page.$$eval('#sigList > *', (els) => els.map((e) => ({
    kind: e.classList.contains('sig-card') ? 'card' : 'note',
    className: e.className,
    text: e.textContent,
    verdict: e.querySelector('.sig-verdict')?.textContent,
    verdictClass: e.querySelector('.sig-verdict')?.className,
    title: e.querySelector('.sig-title')?.textContent,
    rows: Object.fromEntries([...e.querySelectorAll('.sig-row')].map((r) => [r.children[0].textContent, r.children[1].textContent])),
    warnings: [...e.querySelectorAll('.sig-warning')].map((w) => w.textContent),
    checks: [...e.querySelectorAll('.sig-check')].map((k) => [k.dataset.check, k.querySelector('.sig-check-name').textContent]),
    items: [...e.querySelectorAll('li:not(.sig-check):not(.sig-warning)')].map((li) => li.textContent),
  })));
}

const check = (key, name, state = 'passed') => ({ key, name, state, detail: '' });
const LONG_VERDICT = '无法验证：签名时间 2020-08-05 14:03:11 不在签章者证书的有效期（2021-01-01 00:00:00 至 2031-12-30 00:00:00）之内，签名时证书尚未生效';

function hostReport() {
  const signature = (over) => ({
    id: '1', kind: 'Seal', file: '/Doc_0/Signs/Sign_0/Signature.xml', sesVersion: 4, declaredTime: '',
    seal: { name: '测试章', id: 'seal-1', validFrom: '', validTo: '' }, signer: null, stamps: [], warnings: [],
    checks: [check('files', '文件摘要'), check('sealBinding', '印章与签章者')],
    ...over,
  });
  return {
    path: '/docs/signed.ofd', rootsSet: true, allValid: false, error: null, sealPictures: 0,
    signatures: [
      signature({
        signingTime: '2020-08-05 14:03:11', verdict: 'incomplete', verdictText: '签名未覆盖全部文件：/Doc_0/Tpls/Tpl_0/Content.xml、/Doc_0/Annots/P0/A.xml',
        warnings: ['摘要算法强度不足（MD5）'],
      }),
      signature({ id: '2', file: '/Doc_0/Signs/Sign_1/Signature.xml', signingTime: '2020-08-05 23:59:59', verdict: 'unverifiable', verdictText: LONG_VERDICT }),
    ],
    uncovered: [{ file: '/Doc_0/Tpls/Tpl_0/Content.xml', affects: '模板' }, { file: '/Doc_0/Annots/P0/A.xml', affects: '注释' }],
  };
}

test('the host\'s report: the amber verdict, the uncovered files, warnings, the new check and local times', async () => {
  const page = await viewerIn({ read_file: [...mounts['/docs/signed.ofd']], verify_signatures: hostReport() });
  const [incomplete, unverifiable, uncovered, ...rest] = await panelOf(page, '/docs/signed.ofd');
  assert.deepEqual(rest, []);
  assert.equal(incomplete.verdictClass, 'sig-verdict incomplete');
  assert.equal(incomplete.verdict, '签名未覆盖全部文件：/Doc_0/Tpls/Tpl_0/Content.xml、/Doc_0/Annots/P0/A.xml');
  assert.deepEqual(incomplete.warnings, ['摘要算法强度不足（MD5）']);
  assert.deepEqual(incomplete.checks, [['files', '文件摘要'], ['sealBinding', '印章与签章者']]);
  assert.equal(incomplete.rows['签名时间'], '2020-08-05 22:03:11（UTC+08:00）');
  assert.equal(unverifiable.rows['签名时间'], '2020-08-06 07:59:59（UTC+08:00）', 'the next day here');
  assert.deepEqual(unverifiable.warnings, []);
  assert.equal(uncovered.kind, 'note');
  assert.deepEqual(uncovered.items, ['/Doc_0/Tpls/Tpl_0/Content.xml（模板）', '/Doc_0/Annots/P0/A.xml（注释）']);

  // each verdict has its own colour; amber is neither the red of a broken signature nor the
  // dark yellow of one that cannot be checked
  const colours = await page.evaluate(() => Object.fromEntries(['valid', 'modified', 'invalid', 'unverifiable', 'incomplete'].map((v) => {
    const probe = document.createElement('span');
    probe.className = `sig-verdict ${v}`;
    document.getElementById('sigList').append(probe);
    const colour = getComputedStyle(probe).backgroundColor;
    probe.remove();
    return [v, colour];
  })));
  for (const v of ['valid', 'modified', 'invalid', 'unverifiable']) assert.notEqual(colours.incomplete, colours[v], `${v}: ${JSON.stringify(colours)}`);
  const [r, g, b] = colours.incomplete.match(/\d+/g).map(Number);
  assert.ok(r > 180 && g > 100 && g < r && b < 60, `amber: ${colours.incomplete}`);
  await page.close();
});

test('a long verdict is shown whole: its badge wraps inside the card and the panel does not scroll sideways', async () => {
  const page = await viewerIn({ read_file: [...mounts['/docs/signed.ofd']], verify_signatures: hostReport() });
  await panelOf(page, '/docs/signed.ofd');
  const box = await page.$eval('#sigList .sig-card:nth-child(2)', (card) => {
    const badge = card.querySelector('.sig-verdict');
    const c = card.getBoundingClientRect();
    const v = badge.getBoundingClientRect();
    const list = document.getElementById('sigList');
    return {
      text: badge.textContent, inside: v.left >= c.left - 0.5 && v.right <= c.right + 0.5, lines: Math.round(v.height / parseFloat(getComputedStyle(badge).lineHeight)),
      clipped: badge.scrollWidth > badge.clientWidth, sideways: list.scrollWidth > list.clientWidth,
    };
  });
  assert.equal(box.text, LONG_VERDICT);
  assert.deepEqual([box.inside, box.clipped, box.sideways], [true, false, false], JSON.stringify(box));
  assert.ok(box.lines >= 2, `wrapped: ${JSON.stringify(box)}`);
  await page.close();
});

test('no electronic signature: seal pictures drawn by annotations are said to prove nothing, by the host and by the page', async () => {
  const none = { path: '/docs/stamp-image.ofd', rootsSet: true, allValid: false, error: null, signatures: [], uncovered: [] };
  for (const [sealPictures, expected] of [[2, SEAL_PICTURES_ONLY], [0, '本文档没有签名。']]) {
    const page = await viewerIn({ read_file: [...mounts['/docs/stamp-image.ofd']], verify_signatures: { ...none, sealPictures } });
    const notes = await panelOf(page, '/docs/stamp-image.ofd');
    assert.deepEqual(notes.map((n) => [n.kind, n.text]), [['note', expected]], `host: ${sealPictures}`);
    await page.close();
  }
  const page = await viewerIn(null);
  const cases = [
    ['/docs/stamp-image.ofd', SEAL_PICTURES_ONLY],
    ['/docs/watermark-image.ofd', SEAL_PICTURES_ONLY],
    ['/docs/stamp-path.ofd', '本文档没有签名。'],
    ['/docs/stamp-hidden.ofd', '本文档没有签名。'],
    ['/docs/link-image.ofd', '本文档没有签名。'],
  ];
  for (const [path, expected] of cases) {
    const notes = await panelOf(page, path);
    assert.deepEqual(notes.map((n) => n.text), [expected], path);
    await page.click('#btnSignatures');
  }
  await page.close();
});

test('a package with two entries of one name is shown under a warning, and the page refuses to list its seals', async () => {
  const page = await viewerIn(null);
  const notes = await panelOf(page, '/docs/colliding.ofd');
  const name = 'Doc_0/Pages/Page_1/Content.xml';
  assert.deepEqual(notes.map((n) => [n.className, n.text]), [['sig-note err', `无法验证：文档包中有重名的条目 ${name}`]]);
  const bar = () => page.$eval('#stage', (stage) => {
    const warning = document.querySelector('.viewer-slot:not(.aside) .trust-warning');
    const r = warning?.getBoundingClientRect();
    const s = stage.getBoundingClientRect();
    return warning && { text: warning.textContent, shown: warning.checkVisibility() && r.top >= s.top && r.bottom <= s.bottom && r.height > 0 };
  });
  assert.deepEqual(await bar(), { text: `文档包中有重名的条目 ${name}：显示的内容可能与签名所保护的内容不同，此文件不可信。`, shown: true });
  // it stays over the pages as they scroll
  await page.$eval('#stage', (s) => { s.scrollTop = s.scrollHeight; });
  await page.waitForFunction(() => document.getElementById('pageInput').value === '3');
  assert.equal((await bar()).shown, true, 'still in sight at the last page');
  assert.equal(await page.$$eval('#pages .page', (p) => p.length > 0), true, 'the pages are drawn all the same');

  // a sound package shows no such bar, in a tab of its own, and the colliding one keeps its own
  await panelOf(page, '/docs/signed.ofd');
  assert.equal(await page.$('.viewer-slot:not(.aside) .trust-bar'), null);
  assert.equal(await page.$$eval('.trust-bar', (b) => b.length), 1);
  await page.close();
});

test('a signature value of a million and a half empty elements: the document opens, no seal is drawn, the panel answers', async () => {
  const page = await viewerIn(null);
  const [why, card, ...rest] = await panelOf(page, '/docs/nulls.ofd');
  assert.match(why.text, /检查签名需要桌面程序/);
  assert.deepEqual([card.kind, card.verdict, card.title, card.rows['印章名称'], card.rows['签名时间']], ['card', '未验证', '签章 · Doc_0/Signs/Sign_0/Signature.xml', undefined, undefined]);
  assert.deepEqual(rest, []);
  assert.equal(await page.$$eval('#pages image, #pages .ofd-seal', (s) => s.length), 0);

  // beside it a sound value names its seal and its time, in the user's zone
  const [, sound] = await panelOf(page, '/docs/signed.ofd');
  assert.deepEqual([sound.rows['印章名称'], sound.rows['签名时间']], ['测试章', '2024-01-01 08:00:00（UTC+08:00）']);
  await page.close();
});
