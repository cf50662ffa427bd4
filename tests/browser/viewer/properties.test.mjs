// The document properties dialog (Ctrl+D, the context menu): the file, the format, the pages,
// and what each format says of itself: an OFD's DocInfo and custom data, a PDF's Info
// dictionary with its XMP title.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePdf } from '../pdf-fixtures.mjs';
import { ofdFixture, pageXml, pathObject } from '../../support/ofd-fixture.mjs';
import { OFD_TYPE, PDF_TYPE, viewerSession } from './viewer-fixtures.mjs';
import { settleOn } from '../shell/viewer-page.mjs';

/** makePdf's one page with an incremental update: an Info dictionary of `info` and, when given, an XMP title. */
function pdfWithInfo(info, xmpTitle) {
  const base = makePdf({ pages: [{ w: 595, h: 842, text: 'Hello' }] }).toString('latin1');
  const size = Number(base.match(/\/Size (\d+)/)[1]);
  const root = base.match(/\/Root (\d+) 0 R/)[1];
  const catalog = base.match(new RegExp(`\\n${root} 0 obj\\s*(<<[\\s\\S]*?>>)\\s*endobj`))[1];
  const prev = Number(base.match(/startxref\n(\d+)/)[1]);
  const objects = [`<< ${info} >>`];
  let newCatalog = null;
  if (xmpTitle) {
    const xmp = `<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title><rdf:Alt><rdf:li xml:lang="x-default">${xmpTitle}</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>`;
    const bytes = Buffer.from(xmp, 'utf8').toString('latin1');
    objects.push(`<< /Type /Metadata /Subtype /XML /Length ${bytes.length} >>\nstream\n${bytes}\nendstream`);
    newCatalog = catalog.replace(/>>\s*$/, ` /Metadata ${size + 1} 0 R >>`);
  }
  let out = base;
  const offsets = [];
  objects.forEach((body, k) => { offsets.push([size + k, out.length]); out += `${size + k} 0 obj\n${body}\nendobj\n`; });
  if (newCatalog) { offsets.push([Number(root), out.length]); out += `${root} 0 obj\n${newCatalog}\nendobj\n`; }
  const xref = out.length;
  out += `xref\n${offsets.map(([n, at]) => `${n} 1\n${String(at).padStart(10, '0')} 00000 n \n`).join('')}`;
  out += `trailer\n<< /Size ${size + objects.length} /Root ${root} 0 R /Info ${size} 0 R /Prev ${prev} >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

const utf16 = (s) => `<FEFF${Buffer.from(s, 'utf16le').swap16().toString('hex').toUpperCase()}>`;

const ofdInfo = '<ofd:Title>租赁合同</ofd:Title><ofd:Author>张三</ofd:Author><ofd:Subject>房屋</ofd:Subject><ofd:CreationDate>2024-05-31</ofd:CreationDate>'
  + '<ofd:Creator>某软件</ofd:Creator><ofd:CreatorVersion>2.1</ofd:CreatorVersion><ofd:Keywords><ofd:Keyword>合同</ofd:Keyword><ofd:Keyword>租赁</ofd:Keyword></ofd:Keywords>'
  + '<ofd:CustomDatas><ofd:CustomData Name="合同编号">HT-2024-001</ofd:CustomData></ofd:CustomDatas>';

const ctx = viewerSession({
  '/docs/contract.ofd': { body: ofdFixture({ docInfo: ofdInfo, pages: [pageXml(pathObject()), pageXml(pathObject(), { area: '0 0 297 210' })] }), type: OFD_TYPE },
  '/docs/info.pdf': {
    body: pdfWithInfo(`/Title ${utf16('季度报告')} /Author (Li Lei) /Keywords (report, q3) /Creator (Writer) /Producer (LibreOffice 7.4) /CreationDate (D:20240531143000+08'00') /ModDate (D:20240601) /Department (Finance)`, 'Quarterly report'),
    type: PDF_TYPE,
  },
  '/docs/xmp.pdf': { body: pdfWithInfo('/Producer (x)', 'Only in XMP'), type: PDF_TYPE },
});

/** Opens the dialog by `how` and reads its rows as { label: value } (custom rows after the last separator too). */
async function properties(how) {
  await how();
  await ctx.page.waitForSelector('dialog.dlg-props[open] .prop-row');
  const rows = await ctx.page.$$eval('dialog.dlg-props .prop-row', (els) => els.map((e) => [e.children[0].textContent, e.children[1].textContent]));
  await ctx.page.keyboard.press('Escape');
  await ctx.page.waitForFunction(() => !document.querySelector('dialog'));
  return Object.fromEntries(rows);
}

const ctrlD = () => ctx.page.keyboard.press('Control+d');

test('an OFD: the file, its format, the page being read, the DocInfo and custom data', async () => {
  await ctx.show('/docs/contract.ofd');
  const p = await properties(ctrlD);
  assert.deepEqual(p, {
    文件名: 'contract.ofd', 位置: '/docs', 大小: p.大小, 格式: 'OFD 1.0', 页数: '2', 页面大小: '210 × 297 mm（A4）（第 1 页）',
    标题: '租赁合同', 作者: '张三', 主题: '房屋', 关键词: '合同；租赁', 创建程序: '某软件 2.1', 生成程序: '—',
    创建时间: '2024-05-31', 修改时间: '—', 合同编号: 'HT-2024-001',
  });
  assert.match(p.大小, /^\d+(\.\d)? KB（[\d,]+ 字节）$/);
  await ctx.page.keyboard.press('End');
  await settleOn(ctx.page, 1);
  const menu = async () => {
    await ctx.page.click('#stage', { button: 'right', position: { x: 400, y: 300 } });
    await ctx.page.click('#ctxMenu .ctx-item:has-text("文档属性")');
  };
  assert.equal((await properties(menu)).页面大小, '297 × 210 mm（A4 横向）（第 2 页）');
});

test('a PDF: the Info dictionary, its dates made readable, and the XMP title where it differs or stands alone', async () => {
  await ctx.show('/docs/info.pdf');
  const p = await properties(ctrlD);
  const want = {
    格式: /^PDF 1\.\d$/, 标题: '季度报告', 作者: 'Li Lei', 主题: '—', 关键词: 'report, q3', 创建程序: 'Writer', 生成程序: 'LibreOffice 7.4',
    创建时间: '2024-05-31 14:30:00 +08:00', 修改时间: '2024-06-01', 'XMP 标题': 'Quarterly report', Department: 'Finance',
  };
  for (const [label, value] of Object.entries(want)) {
    if (value instanceof RegExp) assert.match(p[label], value, label);
    else assert.equal(p[label], value, label);
  }
  await ctx.show('/docs/xmp.pdf');
  const alone = await properties(ctrlD);
  assert.equal(alone.标题, 'Only in XMP');
  assert.equal(alone['XMP 标题'], undefined);
});

test('without a document Ctrl+D does nothing', async () => {
  await ctx.page.goto(ctx.url('/ui/index.html'));
  await ctx.page.waitForFunction(() => !!window.__lumvo);
  await ctrlD();
  assert.equal(await ctx.page.evaluate(async () => (await import('/ui/js/app/actions.js')).isEnabled('properties')), false);
  assert.equal(await ctx.page.$('dialog'), null);
});
