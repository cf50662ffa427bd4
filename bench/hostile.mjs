// Crafted documents in the viewer (headless Chromium, no host): for each case, the time from
// opening to a message or a drawn first page, the longest task the page ran until it came to
// rest after that (how long the window could not answer: the text layer and the thumbnail are
// made after the page shows), the renderer's peak memory, and what the user saw.
// Targets: every case answered within 5 s, no task over 500 ms, renderer under 1 GB.
// Usage: node bench/hostile.mjs [--only SUBSTRING]
import { readFileSync, readdirSync } from 'node:fs';
import { deflateRawSync } from 'node:zlib';
import { loadavg } from 'node:os';
import { openBrowser } from '../tests/support/browser.mjs';
import { NS, ofdFixture, ofdXml, pageXml, pathObject, signatureFiles, textObject } from '../tests/support/ofd-fixture.mjs';
import { deepOutline, deepPage, hugeJbig2, hugeOutline, manyObjects, manyObjectsAndLongCode } from './crafted-ofd.mjs';
import { openViewer } from '../tests/browser/viewer/viewer-fixtures.mjs';
import { printTable } from './ofd-table.mjs';

const MiB = 1024 * 1024;
const only = process.argv.includes('--only') ? process.argv[process.argv.indexOf('--only') + 1] : '';

const zerosMemo = new Map();
/** Raw DEFLATE of n zero bytes (about n / 1000 bytes). */
function zeros(n) {
  if (!zerosMemo.has(n)) zerosMemo.set(n, deflateRawSync(Buffer.alloc(n), { level: 9 }));
  return zerosMemo.get(n);
}
const bombEntry = (n, declared = n) => ({ body: zeros(n), size: declared, crc: 0 });

const ref = (unit) => `<ofd:CompositeObject ID="9" ResourceID="${unit}" Boundary="0 0 10 10"/>`;
const unit = (id, content) => `<ofd:CompositeGraphicUnit ID="${id}" Width="10" Height="10"><ofd:Content>${content}</ofd:Content></ofd:CompositeGraphicUnit>`;
const units = (xml) => `<ofd:CompositeGraphicUnits>${xml}</ofd:CompositeGraphicUnits>`;
const line = pathObject({ id: 1, data: 'M 0 0 L 5 5' });

function selfRef(k) {
  return ofdFixture({ pages: [pageXml(ref(50) + line)], publicExtra: units(unit(50, line + ref(50).repeat(k))) });
}

function fan() {
  const chain = [60, 61, 62, 63, 64, 65].map((id) => unit(id, id === 65 ? line : ref(id + 1).repeat(10))).join('');
  return ofdFixture({ pages: [pageXml(ref(60))], publicExtra: units(chain) });
}







function shiftedDirectory() {
  return Buffer.concat([Buffer.alloc(4096, 0x20), ofdFixture({ pages: [pageXml(textObject({ text: '偏移的目录' }))] })]);
}

function alteredStored() {
  const bytes = Buffer.from(ofdFixture({ pages: [pageXml(textObject({ text: 'Total 100.00' }))], method: 0 }));
  const at = bytes.indexOf('100.00');
  bytes.write('900.00', at);
  return bytes;
}

function encodings() {
  const utf16 = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(ofdXml().replace('UTF-8', 'UTF-16'), 'utf16le')]);
  const gbk = Buffer.concat([
    Buffer.from(`<?xml version="1.0" encoding="GB2312"?><ofd:Page xmlns:ofd="${NS}"><ofd:Content><ofd:Layer ID="1"><ofd:TextObject ID="1" Boundary="0 0 50 10"><ofd:TextCode X="0" Y="5">`),
    Buffer.from([0xd6, 0xd0, 0xce, 0xc4]),
    Buffer.from('</ofd:TextCode></ofd:TextObject></ofd:Layer></ofd:Content></ofd:Page>'),
  ]);
  return ofdFixture({ files: { 'OFD.xml': utf16, 'Doc_0/Pages/Page_0/Content.xml': gbk } });
}

/** A signature value that is one SEQUENCE of n empty elements (NULL), 2n bytes inflated. */
function emptyElements(n) {
  const body = Buffer.from(new Uint16Array(n).fill(0x0005).buffer);
  return Buffer.concat([Buffer.from([0x30, 0x84]), Buffer.from(new Uint32Array([body.length]).buffer).reverse(), body]);
}
const sealedWith = (value) => ofdFixture({
  pages: [pageXml(line)],
  signatures: 'Doc_0/Signs/Signatures.xml',
  files: signatureFiles({ value, stamps: [{ page: 1, box: '10 10 40 40' }] }),
});

const PAGE = 'Doc_0/Pages/Page_0/Content.xml';
const CASES = [
  ['page entry → 1 GB, declared 1 GB', () => ofdFixture({ files: { [PAGE]: bombEntry(1024 * MiB) } })],
  ['page entry → 1 GB, declared 2 KB', () => ofdFixture({ files: { [PAGE]: bombEntry(1024 * MiB, 2048) } })],
  ['OFD.xml → 1 GB, declared 1 KB', () => ofdFixture({ files: { 'OFD.xml': bombEntry(1024 * MiB, 1024) } })],
  ['font entry → 2 GB, declared 2 GB', () => ofdFixture({ fonts: [{ id: 1, name: '炸弹体', data: 'x' }], files: { 'Doc_0/Res/font_1.ttf': bombEntry(2048 * MiB) } })],
  ['font entry → 2 GB, declared 64 KB', () => ofdFixture({ fonts: [{ id: 1, name: '炸弹体', data: 'x' }], files: { 'Doc_0/Res/font_1.ttf': bombEntry(2048 * MiB, 65536) } })],
  ['one TextCode of 350,000 characters', () => ofdFixture({ pages: [pageXml(textObject({ text: '发票号码1234567890'.repeat(25000) }))] })],
  ['one TextCode of 5,000,000 characters', () => ofdFixture({ pages: [pageXml(textObject({ text: '金额ABC'.repeat(1000000) }))] })],
  ['composite unit citing itself 4 times', () => selfRef(4)],
  ['composite unit citing itself 10 times', () => selfRef(10)],
  ['composite units fanning out to 10^6', fan],
  ['100,000 text objects on one page', () => manyObjects(100000)],
  ['100,000 text objects and a 5 MB TextCode', manyObjectsAndLongCode],
  ['JBIG2 image of 60000 × 60000 pixels', hugeJbig2],
  ['bookmarks nested 10,000 deep', () => deepOutline(10000)],
  ['page blocks nested 10,000 deep', () => deepPage(10000)],
  ['corrupt DEFLATE in the page entry', () => { const b = Buffer.from(ofdFixture()); b[b.indexOf(PAGE) + PAGE.length] ^= 0x07; return b; }],
  ['encrypted OFD.xml (flag bit 0)', () => ofdFixture({ files: { 'OFD.xml': { data: ofdXml(), flags: 1 } } })],
  ['archive shifted by 4 KB', shiftedDirectory],
  ['stored page with altered bytes', alteredStored],
  ['PhysicalBox -210 -297', () => ofdFixture({ box: '-210 -297 -210 -297', pages: [pageXml(line)] })],
  ['PhysicalBox 1e308, path at 1e21', () => ofdFixture({ box: '0 0 1e308 1e308', pages: [pageXml(pathObject({ data: 'M 0 0 L 1e21 5 L 5 5' }))] })],
  ['UTF-16 OFD.xml, GB2312 page', encodings],
  ['seal value of 1,500,000 empty DER elements', () => sealedWith(emptyElements(1500000))],
  ['seal value → 100 MB, declared 100 MB', () => sealedWith(bombEntry(100 * MiB))],
];

/** Peak resident memory (VmHWM) of the renderer processes of the Chromium using `profile`, in MB. */
function rendererPeakMB(profile) {
  const procs = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const ppid = Number(readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      procs.set(Number(pid), { cmd, ppid });
    } catch { /* gone */ }
  }
  const ours = (pid) => {
    for (let p = pid, hops = 0; p > 1 && hops < 6; p = procs.get(p)?.ppid, hops++) {
      if (procs.get(p)?.cmd.includes(profile)) return true;
    }
    return false;
  };
  let peak = 0;
  for (const [pid, { cmd }] of procs) {
    if (!cmd.includes('--type=renderer') || !ours(pid)) continue;
    const m = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    if (m) peak = Math.max(peak, Number(m[1]) / 1024);
  }
  return peak;
}

/**
 * Opens the document in a fresh viewer; { ms, longestTask, shown } once a message or the first
 * page is there, the longest task counted until no long task came for `REST_MS` (or 30 s).
 */
const REST_MS = 2000;
async function answer(ctx, path) {
  await openViewer(ctx.page, ctx.url);
  return ctx.page.evaluate(async ([p, restMs]) => {
    let longest = 0;
    let lastLong = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) { longest = Math.max(longest, e.duration); lastLong = e.startTime + e.duration; }
    }).observe({ type: 'longtask' });
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    const t0 = performance.now();
    window.__lumvo.open(p);
    const rest = async (from) => {
      while (performance.now() - Math.max(lastLong, from) < restMs && performance.now() - from < 30000) {
        await new Promise((r) => setTimeout(r, 100));
      }
    };
    for (;;) {
      await frame();
      const err = document.querySelector('#toasts .toast.err');
      const first = document.querySelector('#pages .page[data-index="0"]');
      const shown = err?.textContent || (first?.firstElementChild && (first.querySelector('.page-error, .page-note')?.textContent || '页面已绘制'));
      if (shown) {
        const ms = performance.now() - t0;
        const info = [...document.querySelectorAll('#toasts .toast.info')].map((t) => t.textContent).join(' ');
        await rest(performance.now());
        return { ms, longestTask: longest, shown: `${shown}${info ? ` · ${info}` : ''}`.replace(/\s+/g, ' ') };
      }
      if (performance.now() - t0 > 60000) return { ms: NaN, longestTask: longest, shown: 'no answer in 60 s' };
    }
  }, [path, REST_MS]);
}

const rows = [];
for (const [name, make] of CASES) {
  if (only && !name.includes(only)) continue;
  const bytes = make();
  const ctx = await openBrowser({ mounts: { '/hostile/case.ofd': { body: bytes, type: 'application/ofd' } } });
  try {
    const r = await answer(ctx, '/hostile/case.ofd');
    const peak = rendererPeakMB(ctx.profile);
    const size = bytes.length < MiB ? `${(bytes.length / 1024).toFixed(1)} KB` : `${(bytes.length / MiB).toFixed(2)} MB`;
    rows.push([name, size, `${(r.ms / 1000).toFixed(2)} s`, `${Math.round(r.longestTask)} ms`, `${Math.round(peak)} MB`, r.shown.slice(0, 70)]);
  } finally {
    await ctx.close();
  }
  console.error(`done: ${name}`);
}
printTable(`Crafted documents in the viewer (targets: answered within 5 s, no task over 500 ms, renderer under 1 GB; load average ${loadavg().map((v) => v.toFixed(1)).join(' ')})`,
  ['case', 'file', 'to message or page', 'longest task', 'renderer peak', 'shown'], rows);


async function outlineCase() {
  const name = 'outline of 250,000 entries';
  if (only && !name.includes(only)) return;
  const bytes = hugeOutline();
  const ctx = await openBrowser({ mounts: { '/hostile/outline.ofd': { body: bytes, type: 'application/ofd' } } });
  try {
    const opened = await answer(ctx, '/hostile/outline.ofd');
    const r = await ctx.page.evaluate(async () => {
      let longest = 0;
      new PerformanceObserver((list) => { for (const e of list.getEntries()) longest = Math.max(longest, e.duration); }).observe({ type: 'longtask' });
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
      const t0 = performance.now();
      document.getElementById('btnOutline').click();
      while (!document.querySelector('#outlineTree .ol-item') && performance.now() - t0 < 120000) await frame();
      await frame();
      return { ms: performance.now() - t0, longest, rows: document.querySelectorAll('#outlineTree .ol-item').length, note: document.querySelector('#outlineTree .ol-note')?.textContent ?? '' };
    });
    printTable('A long outline in the viewer (targets: no task over 500 ms, 目录 shown within 2 s)',
      ['case', 'file', 'to page 1', 'longest task', 'to 目录 rows', 'longest task', 'rows in page', 'renderer peak', 'note'],
      [[name, `${(bytes.length / MiB).toFixed(2)} MB`, `${(opened.ms / 1000).toFixed(2)} s`, `${Math.round(opened.longestTask)} ms`,
        `${(r.ms / 1000).toFixed(2)} s`, `${Math.round(r.longest)} ms`, String(r.rows), `${Math.round(rendererPeakMB(ctx.profile))} MB`, r.note]]);
  } finally {
    await ctx.close();
  }
}

await outlineCase();
