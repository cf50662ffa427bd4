// Pages prepared for print in Chromium: their count, size and turn (OFD pages through the
// engine's drawing, PDF pages through PDF.js), cancelling, the hand-over to the host, and
// the browser's own print of the same pages (a PDF printed by Chromium, read by poppler).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openBrowser, TEST_PAGE } from '../support/browser.mjs';
import { ofdFixture, pageXml, pathObject } from '../support/ofd-fixture.mjs';
import { makePdf } from './pdf-fixtures.mjs';

// A black 20 mm square in the top left corner of every page: where it lands tells the turn.
const MARK = pathObject({ boundary: '0 0 20 20', data: 'M 0 0 L 20 0 L 20 20 L 0 20 C', attrs: 'Fill="true"', inner: '<ofd:FillColor Value="0 0 0"/>' });
const page = (area) => pageXml(MARK, { area });
// Invoice, A4, and a small page; the document's own box is the invoice's.
const MIXED_OFD = ofdFixture({ pages: [page(''), page('0 0 210 297'), page('0 0 100 50')], box: '0 0 210 140' });
const INVOICES_OFD = ofdFixture({ pages: [page(''), page(''), page('')], box: '0 0 210 140' });
const POSTER_OFD = ofdFixture({ pages: [page('')], box: '0 0 1189 841' }); // A0 landscape
const PDF = makePdf({ pages: [{ w: 595.28, h: 841.89, box: true }, { w: 841.89, h: 595.28, box: true }] });

const PX_PER_MM = 300 / 25.4;

let ctx;
let dir;
before(async () => {
  ctx = await openBrowser({
    mounts: {
      '/fx/mixed.ofd': { body: MIXED_OFD, type: 'application/octet-stream' },
      '/fx/invoices.ofd': { body: INVOICES_OFD, type: 'application/octet-stream' },
      '/fx/poster.ofd': { body: POSTER_OFD, type: 'application/octet-stream' },
      '/fx/two.pdf': { body: Buffer.from(PDF), type: 'application/pdf' },
    },
  });
  dir = mkdtempSync(join(tmpdir(), 'lumvo-print-'));
  await ctx.page.goto(ctx.url(TEST_PAGE));
  await ctx.page.evaluate(async () => {
    window.print_ = await import('/ui/js/print.js');
    const { openDocument } = await import('/ui/js/engine/open-document.js');
    const bytesOf = async (url) => new Uint8Array(await (await fetch(url)).arrayBuffer());
    // Sources as the viewer makes them: the document's engine and the view's turns per page.
    const engineSourceOf = async (url, rotations) => window.print_.engineSource(
      await openDocument(await bytesOf(url), url.split('/').pop()), (i) => rotations[i] || 0);
    window.ofdSource = (url, rotations = []) => engineSourceOf(url, rotations);
    window.pdfSource = (url, rotations = []) => engineSourceOf(url, rotations);
    // Each prepared page: its index, size, PNG signature, pixel size and where the mark is dark.
    window.facts = async (prepared) => {
      const out = [];
      for (const p of prepared) {
        const head = new Uint8Array(await p.blob.slice(0, 4).arrayBuffer());
        const bmp = await createImageBitmap(p.blob);
        const c = new OffscreenCanvas(bmp.width, bmp.height);
        const g = c.getContext('2d');
        g.drawImage(bmp, 0, 0);
        const dark = (x, y) => g.getImageData(Math.round(x), Math.round(y), 1, 1).data[0] < 80;
        const inset = 40; // pixels from each corner
        out.push({
          index: p.index,
          mm: [Math.round(p.widthMm * 10) / 10, Math.round(p.heightMm * 10) / 10],
          px: [bmp.width, bmp.height],
          png: String.fromCharCode(...head.slice(1)) === 'PNG',
          corners: [[inset, inset], [bmp.width - inset, inset], [bmp.width - inset, bmp.height - inset], [inset, bmp.height - inset]]
            .map(([x, y], k) => (dark(x, y) ? ['TL', 'TR', 'BR', 'BL'][k] : null)).filter(Boolean),
        });
      }
      return out;
    };
    window.prepareAll = async (source, options = {}) => {
      const prepared = [];
      const progress = [];
      await window.print_.preparePages(source, {
        ...options,
        onProgress: (i, n) => progress.push(window.print_.progressText(i, n)),
        deliver: (p) => { prepared.push(p); },
      });
      return { pages: await window.facts(prepared), progress };
    };
  });
});
after(async () => {
  await ctx?.close();
  rmSync(dir, { recursive: true, force: true });
});

const evaluate = (fn, arg) => ctx.page.evaluate(fn, arg);

test('OFD pages are prepared at 300 dpi at their own size, turned as viewed', async () => {
  const got = await evaluate(async () => window.prepareAll(await window.ofdSource('/fx/mixed.ofd', [0, 90, 270])));
  assert.deepEqual(got.progress, ['正在准备打印 1/3', '正在准备打印 2/3', '正在准备打印 3/3']);
  const expected = [
    // [index, size in mm as printed, corner of the mark]
    [0, [210, 140], ['TL']],
    [1, [297, 210], ['TR']], // a quarter turn clockwise takes the top left corner to the top right
    [2, [50, 100], ['BL']], // three quarters
  ];
  assert.equal(got.pages.length, expected.length);
  for (const [k, [index, mm, corners]] of expected.entries()) {
    const p = got.pages[k];
    assert.equal(p.index, index);
    assert.ok(p.png, `page ${index + 1} is a PNG`);
    assert.deepEqual(p.mm, mm, `page ${index + 1} size`);
    assert.deepEqual(p.px, mm.map((v) => Math.round(v * PX_PER_MM)), `page ${index + 1} pixels`);
    assert.deepEqual(p.corners, corners, `page ${index + 1} turn`);
  }
});

test('PDF pages are drawn by PDF.js at print resolution, turned as viewed', async () => {
  const got = await evaluate(async () => window.prepareAll(await window.pdfSource('/fx/two.pdf', [90, 0])));
  assert.deepEqual(got.pages.map((p) => [p.mm, p.corners]), [
    [[297, 210], ['TR']],
    [[297, 210], ['TL']],
  ]);
  assert.ok(got.pages.every((p) => p.png && p.px[0] === Math.round(297 * PX_PER_MM)));
});

test('a poster-sized page keeps its size at a lower resolution that the browser can draw', async () => {
  const got = await evaluate(async () => window.prepareAll(await window.ofdSource('/fx/poster.ofd')));
  const [p] = got.pages;
  assert.deepEqual(p.mm.map(Math.round), [1189, 841]);
  assert.ok(p.px[0] * p.px[1] <= 36e6, `${p.px} within the pixel budget`);
  assert.ok(p.px[0] > 5000, `${p.px} still sharp enough (over 100 dpi)`);
  assert.deepEqual(p.corners, ['TL']);
});

test('cancelling stops between pages: no page after, an AbortError, the host job dropped', async () => {
  const got = await evaluate(async () => {
    const source = await window.ofdSource('/fx/invoices.ofd');
    const controller = new AbortController();
    const calls = [];
    const invoke = async (name, args) => {
      calls.push(name);
      if (name === 'print_begin') return 'job-1';
      if (name === 'print_page') controller.abort(); // the user cancels while page 1 travels
      return null;
    };
    let error = null;
    try {
      await window.print_.printWithHost(invoke, source, { signal: controller.signal });
    } catch (e) {
      error = e.name;
    }
    return { error, calls };
  });
  assert.deepEqual(got, { error: 'AbortError', calls: ['print_begin', 'print_page', 'print_cancel'] });
});

test('the host gets each page as PNG with its size, then the print with the chosen layout', async () => {
  const got = await evaluate(async () => {
    const source = await window.ofdSource('/fx/mixed.ofd', [0, 90, 0]);
    const calls = [];
    const invoke = async (name, args) => {
      calls.push([name, args]);
      return name === 'print_begin' ? 'job-7' : name === 'print_run' ? 'printed' : null;
    };
    const result = await window.print_.printWithHost(invoke, source, { title: '发票', document: '/home/user/发票.ofd', twoUp: false, current: 1 });
    const pages = calls.filter(([n]) => n === 'print_page').map(([, a]) => ({
      job: a.job, mm: [Math.round(a.widthMm), Math.round(a.heightMm)], png: atob(a.data.slice(0, 8)).slice(1, 4),
    }));
    return { result, names: calls.map(([n]) => n), pages, run: calls.at(-1)[1] };
  });
  assert.equal(got.result, 'printed');
  assert.deepEqual(got.names, ['print_begin', 'print_page', 'print_page', 'print_page', 'print_run']);
  assert.deepEqual(got.pages, [
    { job: 'job-7', mm: [210, 140], png: 'PNG' },
    { job: 'job-7', mm: [297, 210], png: 'PNG' },
    { job: 'job-7', mm: [100, 50], png: 'PNG' },
  ]);
  assert.deepEqual(got.run, { job: 'job-7', title: '发票', twoUp: false, current: 1, document: '/home/user/发票.ofd' });
});

test('two to a sheet is offered only when every page fits half an A4 sheet', async () => {
  const got = await evaluate(async () => {
    const sizes = async (url) => {
      const s = await window.ofdSource(url);
      return Array.from({ length: s.count }, (_, i) => s.sizeMm(i));
    };
    const { canPrintTwoUp } = window.print_;
    return [canPrintTwoUp(await sizes('/fx/invoices.ofd')), canPrintTwoUp(await sizes('/fx/mixed.ofd')),
      canPrintTwoUp([{ w: 140, h: 210 }]), canPrintTwoUp([{ w: 210, h: 148.5 }]), canPrintTwoUp([])];
  });
  assert.deepEqual(got, [true, false, false, true, false]);
});

/** Mounts the prepared pages of `url` for the browser's print, prints to PDF, and reads it with poppler. */
async function browserPrinted(url, rotations, twoUp) {
  await evaluate(async ([u, rot, two]) => {
    const source = await window.ofdSource(u, rot);
    const pages = [];
    await window.print_.preparePages(source, { deliver: (p) => { pages.push(p); } });
    window.disposeSheets = await window.print_.mountPrintSheets(pages, two);
  }, [url, rotations, twoUp]);
  const file = join(dir, `printed-${Date.now()}.pdf`);
  writeFileSync(file, await ctx.page.pdf({ preferCSSPageSize: true, printBackground: true }));
  await evaluate(() => window.disposeSheets());
  const info = execFileSync('pdfinfo', ['-f', '1', '-l', '99', file], { encoding: 'utf8' });
  const sizes = [...info.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => [Math.round(m[1]), Math.round(m[2])]);
  return { file, sizes };
}

/** Whether poppler's render of `file`'s page 1 (at 20 dpi) is dark at the given millimetre points. */
function darkAt(file, points) {
  const out = join(dir, 'p');
  execFileSync('pdftoppm', ['-r', '20', '-f', '1', '-l', '1', '-gray', file, out]);
  const pgm = execFileSync('sh', ['-c', `cat ${out}-*1.pgm`]);
  const [, w] = pgm.toString('latin1').match(/^P5\s+(\d+)\s+(\d+)\s+255\s/);
  const header = pgm.toString('latin1').match(/^P5\s+\d+\s+\d+\s+255\s/)[0].length;
  const k = 20 / 25.4;
  return points.map(([x, y]) => pgm[header + Math.round(y * k) * Number(w) + Math.round(x * k)] < 100);
}

test('the browser prints the same pages: own sizes per page, or two to an A4 sheet', async () => {
  const single = await browserPrinted('/fx/mixed.ofd', [0, 90, 0], false);
  assert.deepEqual(single.sizes, [[595, 397], [842, 595], [283, 142]]);
  assert.deepEqual(darkAt(single.file, [[10, 10], [100, 100]]), [true, false]);

  const twoUp = await browserPrinted('/fx/invoices.ofd', [], true);
  assert.deepEqual(twoUp.sizes, [[595, 842], [595, 842]], 'three invoices on two A4 sheets');
  // Each invoice centred in its half (4.25 mm above and below): marks at the top left of both halves.
  assert.deepEqual(darkAt(twoUp.file, [[10, 14], [10, 163], [100, 100], [100, 250]]), [true, true, false, false]);
  assert.equal(await evaluate(() => document.getElementById('printSheets')), null, 'the print-only part is gone');
});

test('printInBrowser prints once with every sheet mounted, then takes them away', async () => {
  const got = await evaluate(async () => {
    const source = await window.ofdSource('/fx/invoices.ofd');
    let seen = null;
    const result = await window.print_.printInBrowser(source, {
      twoUp: true,
      print: async () => {
        const root = document.getElementById('printSheets');
        seen = { sheets: root.querySelectorAll('.print-sheet').length, images: root.querySelectorAll('img').length, cuts: root.querySelectorAll('.print-cut').length };
      },
    });
    return { result, seen, after: !!document.getElementById('printSheets') };
  });
  assert.deepEqual(got, { result: 'printed', seen: { sheets: 2, images: 3, cuts: 2 }, after: false });
});
