// The viewer's export actions in Chromium: with a stand-in host (the save session's dialog
// arguments, the streamed PNG, ZIP and PDF checked by their pixels, by unzip, Python, qpdf,
// poppler and PDF.js), the outcomes (a cancelled dialog, the cancel button, a host failure,
// a raster too large), and without a host (downloads under the proposed names).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openBrowser } from '../../support/browser.mjs';
import { ofdFixture, pageXml, pathObject } from '../../support/ofd-fixture.mjs';
import { OFD_SPOTS, OFD_THREE_PAGES, PDF_THREE_PAGES } from '../exporter-fixtures.mjs';
import { hostCalls, hostPage } from '../shell/fake-host.mjs';
import { zipListing } from '../../support/zip-listing.mjs';

const PX_PER_MM = (96 / 25.4) * 2;
const A4 = { w: 210, h: 297 };
// One page far larger than any raster the browser can allocate.
const HUGE_OFD = ofdFixture({
  pages: [pageXml(pathObject({ boundary: '0 0 100 100', data: 'M 0 0 L 100 0 L 100 100 C', attrs: 'Fill="true"' }))],
  box: '0 0 20000 20000',
});

const MOUNTS = {
  '/docs/报告.OFD': { body: OFD_THREE_PAGES, type: 'application/ofd' },
  '/docs/三页.pdf': { body: PDF_THREE_PAGES, type: 'application/pdf' },
  '/docs/huge.ofd': { body: HUGE_OFD, type: 'application/ofd' },
};

// The stand-in host reads files from the test server, like read_file reads them from disk.
const READ_FILE_SCRIPT = `(() => {
  const invoke = window.HostBridge.invoke;
  window.HostBridge.invoke = (name, args) => {
    if (name !== 'read_file') return invoke(name, args);
    window.__fakeHost.calls.push([name, args]);
    return fetch(args.path).then((r) => r.arrayBuffer()).then((b) => new Uint8Array(b));
  };
})();`;

// Keeps every busy text and every toast (text and kind) from the moment it is installed.
const FEEDBACK_LOG_SCRIPT = `window.addEventListener('DOMContentLoaded', () => {
  const busy = document.getElementById('busy');
  const text = document.getElementById('busyText');
  window.__busyLog = [];
  window.__toastLog = [];
  const noteBusy = () => {
    if (!busy.classList.contains('on')) return;
    const t = text.textContent;
    if (window.__busyLog[window.__busyLog.length - 1] !== t) window.__busyLog.push(t);
  };
  new MutationObserver(noteBusy).observe(busy, { attributes: true, subtree: true, childList: true, characterData: true });
  new MutationObserver((list) => {
    for (const m of list) for (const n of m.addedNodes) {
      if (n.classList?.contains('toast')) window.__toastLog.push([n.textContent, [...n.classList].filter((c) => c !== 'toast').join(' ')]);
    }
  }).observe(document.getElementById('toasts'), { childList: true });
});`;

let ctx;
let dir;
before(async () => {
  ctx = await openBrowser({ mounts: MOUNTS });
  dir = mkdtempSync(join(tmpdir(), 'lumvo-export-actions-'));
});
after(async () => {
  await ctx?.close();
  rmSync(dir, { recursive: true, force: true });
});

/** A viewer page with the stand-in host, showing `path`, with its feedback logged. */
const SAVED = '/home/user/saved';
const SESSION_REPLIES = { save_begin: { id: '7', path: SAVED }, save_write: null, save_commit: SAVED, save_abort: null };

async function viewerWithHost(path, replies = SESSION_REPLIES) {
  const page = await hostPage(ctx, { replies, init: [READ_FILE_SCRIPT, FEEDBACK_LOG_SCRIPT] });
  await page.goto(ctx.url('/ui/index.html'));
  await page.waitForFunction(() => !!window.__lumvo);
  await page.evaluate((p) => window.__lumvo.open(p), path);
  await page.waitForFunction(() => window.__lumvo.tabs[0]?.loaded && !document.getElementById('busy').classList.contains('on'));
  return page;
}

/** Runs one action of the export module (the same instance the menu uses) and clears the logs first. */
async function runAction(page, act) {
  await page.evaluate(async (name) => {
    window.__busyLog.length = 0;
    window.__toastLog.length = 0;
    const actions = await import('/ui/js/app/export-actions.js');
    await actions[name]();
  }, act);
}

const feedback = (page) => page.evaluate(() => ({
  busy: window.__busyLog.slice(),
  toasts: window.__toastLog.slice(),
  busyNow: document.getElementById('busy').classList.contains('on'),
}));

/** The last save session: the dialog's arguments, the bytes written, and how it ended. */
async function lastSave(page) {
  const calls = await page.evaluate(() => window.__fakeHost.calls);
  const begin = calls.findLastIndex(([name]) => name === 'save_begin');
  const after = calls.slice(begin + 1);
  const data = after.filter(([name]) => name === 'save_write').map(([, a]) => Buffer.from(a.data, 'base64'));
  const end = after.find(([name]) => name === 'save_commit' || name === 'save_abort');
  return { ...calls[begin][1], bytes: Buffer.concat(data), end: end?.[0] };
}

/**
 * Runs an action, checks the file it proposed (named after the document, in the document's
 * own folder) and the feedback it gave; the bytes it saved.
 */
async function exportChecked(page, act, { file, busy, toast }) {
  await runAction(page, act);
  const save = await lastSave(page);
  const document = await page.evaluate(async () => (await import('/ui/js/app/viewers.js')).activeViewer().path);
  assert.match(document, /^\/docs\//);
  assert.deepEqual([save.defaultName, save.filterName, save.exts, save.document, save.end], [...file, document, 'save_commit'], act);
  assert.deepEqual(await feedback(page), { busy, toasts: [[toast, 'ok']], busyNow: false }, act);
  return save.bytes;
}

/** A PNG file's size and the colours at points given in millimetres of the exported page. */
function pngFacts(page, bytes, spotsMM) {
  return page.evaluate(async ([b64, spots, scale]) => {
    const bin = atob(b64);
    const arr = Uint8Array.from(bin, (c) => c.charCodeAt(0));
    const bmp = await createImageBitmap(new Blob([arr], { type: 'image/png' }));
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d');
    g.drawImage(bmp, 0, 0);
    const at = ([x, y]) => [...g.getImageData(Math.round(x * scale), Math.round(y * scale), 1, 1).data.slice(0, 3)];
    return { w: bmp.width, h: bmp.height, colours: spots.map(at) };
  }, [bytes.toString('base64'), spotsMM, PX_PER_MM]);
}

const isDark = ([r, g, b]) => r < 80 && g < 80 && b < 80;
const isBlue = ([r, g, b]) => b > 200 && r < 80 && g < 80;
const isWhite = ([r, g, b]) => r > 245 && g > 245 && b > 245;

/** A point of an unturned page, where it stands after a clockwise turn by 90 degrees. */
const turned90 = ([x, y]) => [A4.h - y, x];

function assertOfdPagePixels(facts, label) {
  const [g1, g2, g3, image, blank] = facts.colours;
  for (const g of [g1, g2, g3]) assert.ok(isDark(g), `${label}: embedded-font glyph drawn, got ${g}`);
  assert.ok(isBlue(image), `${label}: image drawn, got ${image}`);
  assert.ok(isWhite(blank), `${label}: paper white, got ${blank}`);
}

const spotList = (map = (p) => p) => [...OFD_SPOTS.glyphs, OFD_SPOTS.image, OFD_SPOTS.blank].map(map);

function writeTemp(name, bytes) {
  const file = join(dir, name);
  writeFileSync(file, bytes);
  return file;
}

describe('export actions through the host', () => {
  test('报告.OFD: the current page from the menu, turned and unturned; all pages as a ZIP; the document as PDF', async () => {
    const page = await viewerWithHost('/docs/报告.OFD');
    try {
      // The menu: the entry hides the drop-down and starts the export.
      await page.click('#btnExport');
      assert.ok(await page.evaluate(() => document.getElementById('exportMenu').classList.contains('on')));
      await page.evaluate(() => { window.__busyLog.length = 0; window.__toastLog.length = 0; });
      await page.click('#exportMenu [data-act="pagePng"]');
      assert.equal(await page.evaluate(() => document.getElementById('exportMenu').classList.contains('on')), false);
      await page.waitForFunction(() => window.__toastLog.length > 0);
      let save = await lastSave(page);
      assert.deepEqual([save.defaultName, save.filterName, save.exts], ['报告-第1页.png', 'PNG 图片', ['png']]);
      let facts = await pngFacts(page, save.bytes, spotList());
      assert.deepEqual([facts.w, facts.h], [1587, 2245]);
      assertOfdPagePixels(facts, 'unturned');
      assert.deepEqual(await feedback(page), { busy: ['正在生成图片…'], toasts: [['已保存当前页 PNG', 'ok']], busyNow: false });

      await page.evaluate(() => window.__lumvo.rotate.page(0));
      await runAction(page, 'exportCurrentPage');
      save = await lastSave(page);
      facts = await pngFacts(page, save.bytes, spotList(turned90));
      assert.deepEqual([facts.w, facts.h], [2245, 1587]);
      assertOfdPagePixels(facts, 'turned by 90');

      const zipBytes = await exportChecked(page, 'exportAllPng', {
        file: ['报告-全部页图片.zip', 'ZIP 压缩包', ['zip']],
        busy: ['正在生成第 1/3 页…', '正在生成第 2/3 页…', '正在生成第 3/3 页…', '打包 zip…'],
        toast: '已导出全部 3 页 PNG（zip）',
      });
      const zip = writeTemp('pages.zip', zipBytes);
      assert.match(execFileSync('unzip', ['-t', zip], { encoding: 'utf8' }), /No errors detected/);
      const listing = zipListing(zip);
      assert.deepEqual(listing, [['报告-第1页.png', true, 2245, 1587], ['报告-第2页.png', true, 1587, 2245], ['报告-第3页.png', true, 1587, 2245]]);

      // An OFD is written as vector PDF, page by page as it is made: no picture of a page.
      const pdfBytes = await exportChecked(page, 'exportSavePdf', {
        file: ['报告.pdf', 'PDF 文档', ['pdf']],
        busy: ['正在处理第 1/3 页…', '正在处理第 2/3 页…', '正在处理第 3/3 页…'],
        toast: '已保存 PDF',
      });
      const pdf = writeTemp('report.pdf', pdfBytes);
      execFileSync('qpdf', ['--check', pdf]);
      assert.match(execFileSync('pdffonts', [pdf], { encoding: 'utf8' }), /BoxTest|CID TrueType/);
      const pictures = execFileSync('pdfimages', ['-list', pdf], { encoding: 'utf8' }).split('\n').slice(2).filter(Boolean);
      assert.ok(pictures.every((row) => Number(row.trim().split(/\s+/)[3]) < 1000), pictures.join('\n'));
      const info = execFileSync('pdfinfo', ['-f', '1', '-l', '3', pdf], { encoding: 'utf8' });
      const sizes = [...info.matchAll(/size:\s+([\d.]+) x ([\d.]+)/g)].map((m) => [Math.round(m[1]), Math.round(m[2])]);
      assert.deepEqual(sizes, [[842, 595], [595, 842], [595, 842]], 'A4 media boxes, the first page turned');
    } finally {
      await page.close();
    }
  });

  test('a PDF: saved unchanged without busy text; current page at 144 DPI; one page turned by 180 rebuilds all pages', async () => {
    const page = await viewerWithHost('/docs/三页.pdf');
    try {
      const asIs = await exportChecked(page, 'exportSavePdf', { file: ['三页.pdf', 'PDF 文档', ['pdf']], busy: [], toast: '已保存 PDF' });
      assert.ok(asIs.equals(PDF_THREE_PAGES), 'byte for byte the opened file');
      let save;

      const pngSizes = [];
      for (let turn = 0; turn < 2; turn++) {
        await runAction(page, 'exportCurrentPage');
        save = await lastSave(page);
        const f = await pngFacts(page, save.bytes, []);
        pngSizes.push([save.defaultName, f.w, f.h]);
        await page.evaluate(() => window.__lumvo.rotate.page(0));
      }
      assert.deepEqual(pngSizes, [['三页-第1页.png', 1190, 1684], ['三页-第1页.png', 1684, 1190]]);
      assert.equal(await page.evaluate(() => window.__lumvo.rotate.get(0)), 180);

      await runAction(page, 'exportSavePdf');
      save = await lastSave(page);
      const fb = await feedback(page);
      assert.deepEqual(fb.busy, ['正在处理第 1/3 页…', '正在处理第 2/3 页…', '正在处理第 3/3 页…', '合成 PDF…']);
      execFileSync('qpdf', ['--check', writeTemp('rebuilt.pdf', save.bytes)]);
      const reopened = await page.evaluate(async (b64) => {
        const { parsePdf } = await import('/ui/js/pdf.js');
        const doc = await parsePdf(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
        await doc.sizesSettled;
        const sizes = doc.pages.map((p) => [Math.round(p.ptW), Math.round(p.ptH)]);
        await doc.destroy();
        return sizes;
      }, save.bytes.toString('base64'));
      // A4, Letter, and an A4 page stored turned by /Rotate 90: each as the view showed it.
      assert.deepEqual(reopened, [[595, 842], [612, 792], [842, 595]]);
      assert.ok(!save.bytes.equals(PDF_THREE_PAGES));
    } finally {
      await page.close();
    }
  });

  test('outcomes: a cancelled dialog in the success style, a host failure as an export failure, busy hidden after each', async () => {
    const page = await viewerWithHost('/docs/报告.OFD');
    const cases = [
      { replies: { save_begin: null }, toast: ['已取消保存', 'ok'], end: undefined },
      { replies: { save_write: { error: '写入文件失败：磁盘已满' } }, toast: ['导出失败：写入文件失败：磁盘已满', 'err'], end: 'save_abort' },
      { replies: { save_commit: { error: '写入文件失败：磁盘已满' } }, toast: ['导出失败：写入文件失败：磁盘已满', 'err'], end: 'save_commit' },
    ];
    try {
      for (const act of ['exportCurrentPage', 'exportAllPng', 'exportSavePdf']) {
        for (const c of cases) {
          await page.evaluate((r) => Object.assign(window.__fakeHost.replies, r), { ...SESSION_REPLIES, ...c.replies });
          await runAction(page, act);
          const fb = await feedback(page);
          const label = `${act} with ${JSON.stringify(c.replies)}`;
          assert.deepEqual([fb.toasts, fb.busyNow], [[c.toast], false], label);
          assert.equal((await lastSave(page)).end, c.end, label);
          assert.equal(await page.evaluate(() => document.querySelectorAll('#busy .busy-cancel').length), 0, label);
        }
      }
    } finally {
      await page.close();
    }
  });

  test('the cancel button on the busy pill stops a running export and ends its save session without a file', async () => {
    const page = await viewerWithHost('/docs/报告.OFD');
    try {
      for (const [act, secondPage] of [['exportAllPng', '正在生成第 2/3 页…'], ['exportSavePdf', '正在处理第 2/3 页…']]) {
        // Pressed the moment the second page starts, from inside the page: the export is
        // certainly still running then.
        await page.evaluate((text) => {
          const observer = new MutationObserver(() => {
            if (document.getElementById('busyText').textContent !== text) return;
            observer.disconnect();
            document.querySelector('#busy .busy-cancel').click();
          });
          observer.observe(document.getElementById('busy'), { subtree: true, childList: true, characterData: true });
        }, secondPage);
        await runAction(page, act);
        const fb = await feedback(page);
        assert.deepEqual([fb.toasts, fb.busyNow], [[['已取消导出', 'ok']], false], act);
        assert.ok(!fb.busy.includes('打包 zip…') && !fb.busy.includes('合成 PDF…'), `${act} stopped before its last step`);
        assert.equal((await lastSave(page)).end, 'save_abort', act);
        assert.equal(await page.evaluate(() => document.querySelectorAll('#busy .busy-cancel').length), 0, act);
      }
    } finally {
      await page.close();
    }
  });

  test('a page too large to rasterise fails the picture exports with a clear message and saves nothing; its PDF is vector', async () => {
    const page = await viewerWithHost('/docs/huge.ofd');
    try {
      for (const act of ['exportCurrentPage', 'exportAllPng']) {
        await runAction(page, act);
        const fb = await feedback(page);
        assert.equal(fb.toasts.length, 1, act);
        assert.match(fb.toasts[0][0], /^导出失败：第 1 页/, act);
        assert.equal(fb.toasts[0][1], 'err', act);
        assert.equal(fb.busyNow, false, act);
      }
      assert.deepEqual((await hostCalls(page, 'save_commit')).length, 0, 'nothing was put in place');
      assert.equal((await hostCalls(page, 'save_abort')).length, 2, 'every session was ended');
      // 20 m a side: past the 14,400 points a page side may have, so written in user units of 4 points.
      const pdfBytes = await exportChecked(page, 'exportSavePdf', { file: ['huge.pdf', 'PDF 文档', ['pdf']], busy: ['正在处理第 1/1 页…'], toast: '已保存 PDF' });
      const pdf = writeTemp('huge.pdf', pdfBytes);
      execFileSync('qpdf', ['--check', pdf]);
      assert.match(pdfBytes.toString('latin1'), /\/MediaBox \[0 0 14173\.2283 14173\.2283\] \/UserUnit 4 /);
    } finally {
      await page.close();
    }
  });

  test('without a document the actions do nothing', async () => {
    const page = await hostPage(ctx, { replies: SESSION_REPLIES, init: [FEEDBACK_LOG_SCRIPT] });
    try {
      await page.goto(ctx.url('/ui/index.html'));
      await page.waitForFunction(() => !!window.__lumvo);
      for (const act of ['exportCurrentPage', 'exportAllPng', 'exportSavePdf']) await runAction(page, act);
      assert.deepEqual(await feedback(page), { busy: [], toasts: [], busyNow: false });
      assert.deepEqual(await hostCalls(page, 'save_begin'), []);
    } finally {
      await page.close();
    }
  });
});

test('without a host every action downloads its file under the proposed name and reports success', async () => {
  const page = await ctx.browser.newPage();
  await page.addInitScript(FEEDBACK_LOG_SCRIPT);
  try {
    await page.goto(ctx.url(`/ui/index.html?src=${encodeURIComponent('/docs/三页.pdf')}`));
    await page.waitForFunction(() => window.__lumvo?.tabs[0]?.loaded && !document.getElementById('busy').classList.contains('on'));
    const rows = [
      ['exportCurrentPage', '三页-第1页.png', '已保存当前页 PNG'],
      ['exportAllPng', '三页-全部页图片.zip', '已导出全部 3 页 PNG（zip）'],
      ['exportSavePdf', '三页.pdf', '已保存 PDF'],
    ];
    for (const [act, name, message] of rows) {
      const [dl] = await Promise.all([page.waitForEvent('download'), runAction(page, act)]);
      assert.equal(dl.suggestedFilename(), name, act);
      assert.deepEqual((await feedback(page)).toasts, [[message, 'ok']], act);
      if (act === 'exportSavePdf') {
        const { readFileSync } = await import('node:fs');
        assert.ok(readFileSync(await dl.path()).equals(PDF_THREE_PAGES), 'the opened bytes');
      }
    }
    assert.equal(await page.evaluate(() => document.querySelectorAll('a[download]').length), 0, 'the link is gone');
  } finally {
    await page.close();
  }
});

test('bytesToBase64 gives the standard encoding, across its chunk edges', async () => {
  const page = await ctx.browser.newPage();
  try {
    await page.goto(ctx.url('/ui/__test__.html'));
    const lengths = [0, 1, 2, 3, 4, 24575, 24576, 24577, 49153, 100001];
    const inputs = lengths.map((n) => Buffer.from(Array.from({ length: n }, (_, i) => (i * 151 + (i >> 8)) & 255)));
    const got = await page.evaluate(async (arrays) => {
      const { bytesToBase64 } = await import('/ui/js/app/export-actions.js');
      return arrays.map((a) => bytesToBase64(Uint8Array.from(a)));
    }, inputs.map((b) => [...b]));
    assert.deepEqual(got, inputs.map((b) => b.toString('base64')));
  } finally {
    await page.close();
  }
});
