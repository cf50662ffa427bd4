// Printing in the real program under a virtual display: Ctrl+P and the 打印 menu open GTK's
// print dialog, whose print button sends the job to the dialog's file printer (chosen in the
// print settings the program keeps, seeded here with the file of an earlier print), which
// writes a PDF named after the document beside it. The printed PDF is read by poppler: page
// count and sizes, two invoices to an A4 sheet with the cut line, and a page close to the
// same page drawn by the viewer's engine.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  closeApp, desktopSkip, findWindow, recentOf, startApp, useDesktop, waitFor, windowGeometry,
} from '../support/desktop.mjs';
import { corpus } from '../support/paths.mjs';
import { openBrowser } from '../support/browser.mjs';
import { ofdFixture, pageXml, pathObject } from '../support/ofd-fixture.mjs';
import { controlCentres, userAt } from './user-journey-driver.mjs';

const PRINT_DIALOG_TITLE = 'Print'; // GTK's own title, in the C locale of the sandbox
const MARK = pathObject({ boundary: '0 0 20 20', data: 'M 0 0 L 20 0 L 20 20 L 0 20 C', attrs: 'Fill="true"', inner: '<ofd:FillColor Value="0 0 0"/>' });
const INVOICES = ofdFixture({ pages: [pageXml(MARK), pageXml(MARK), pageXml(MARK)], box: '0 0 210 140' });
const MIXED = ofdFixture({ pages: [pageXml(MARK), pageXml(MARK, { area: '0 0 210 297' }), pageXml(MARK, { area: '0 0 297 210' })], box: '0 0 210 140' });
const INVOICE_CORPUS = '发票示例.ofd';

const hasPoppler = spawnSync('sh', ['-c', 'command -v pdfinfo && command -v pdftoppm']).status === 0;
const skip = desktopSkip() || (!hasPoppler && 'poppler-utils (pdfinfo, pdftoppm) is not installed');
const desktop = skip ? null : useDesktop();

/** The file an earlier print went to: the print settings remember it, a new print does not go there. */
const earlierPrint = (box) => join(box.dirs.home, 'earlier.pdf');

/** Seeds the print settings the program offers in its dialog: the file printer, as PDF, last to an earlier file. */
function seedPrintSettings(box) {
  mkdirSync(box.hostFolder, { recursive: true });
  writeFileSync(join(box.hostFolder, 'print-settings.ini'),
    `[Print Settings]\nprinter=Print to File\noutput-uri=file://${earlierPrint(box)}\noutput-file-format=pdf\n`);
}

/** Page sizes in points of a PDF file, from pdfinfo, or null while it cannot be read whole. */
function pdfPageSizes(file) {
  if (!existsSync(file) || statSync(file).size === 0) return null;
  const r = spawnSync('pdfinfo', ['-f', '1', '-l', '999', file], { encoding: 'utf8' });
  if (r.status !== 0) return null;
  return [...r.stdout.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => [Math.round(m[1]), Math.round(m[2])]);
}

/** Poppler's grey render of page `n` at `dpi`: { w, h, at(x, y) } with 0 black, 255 white. */
function greyPage(file, n, dpi) {
  const root = `${file}-${n}-${dpi}`;
  execFileSync('pdftoppm', ['-r', String(dpi), '-f', String(n), '-l', String(n), '-gray', '-singlefile', file, root]);
  const pgm = readFileSync(`${root}.pgm`);
  const header = pgm.toString('latin1', 0, 40).match(/^P5\s+(\d+)\s+(\d+)\s+255\s/);
  const [w, h, offset] = [Number(header[1]), Number(header[2]), header[0].length];
  return { w, h, grey: pgm.subarray(offset), at: (x, y) => pgm[offset + y * w + x] };
}

// The printed page and the screen render are compared in blocks of 4 × 4 pixels at 60 dpi
// (1.7 mm): the two web engines place text and anti-alias edges a pixel apart, which a
// pixel-by-pixel comparison takes for a difference; a misplaced, missing, scaled or turned
// drawing shows in blocks. Measured: mean 4.5, 0.3% of blocks far apart; a blank page: about 15.
const BLOCK_PX = 4;
const MEAN_LIMIT = 7;
const FAR_LIMIT = 0.015;

/** Mean absolute difference of the block averages of two grey images, and the share of blocks over 64 apart. */
function blockDifference(a, b, size) {
  const [cols, rows] = [Math.floor(Math.min(a.w, b.w) / size), Math.floor(Math.min(a.h, b.h) / size)];
  const greyA = (x, y) => a.at(x, y);
  const greyB = (x, y) => b.grey[y * b.w + x];
  let sum = 0;
  let far = 0;
  for (let by = 0; by < rows; by++) {
    for (let bx = 0; bx < cols; bx++) {
      let d = 0;
      for (let y = by * size; y < (by + 1) * size; y++) for (let x = bx * size; x < (bx + 1) * size; x++) d += greyA(x, y) - greyB(x, y);
      d = Math.abs(d) / (size * size);
      sum += d;
      if (d > 64) far++;
    }
  }
  return { mean: sum / (cols * rows), far: far / (cols * rows) };
}

/** Starts the program on `doc` with print settings to the file printer; { app, user, windowId }. */
async function programOn(box, doc) {
  seedPrintSettings(box);
  const app = startApp(box, [doc]);
  const windowId = await findWindow(box, 30000, app);
  return { app, user: userAt(box), windowId };
}

/** In the dialog that must appear: the print button (the default, so Enter), then the finished file. */
async function printFromDialog(box, user, out) {
  const dialog = await user.waitDialog(PRINT_DIALOG_TITLE, 120000);
  await user.keys(dialog, 'Return');
  const sizes = await waitFor(() => pdfPageSizes(out), `${out} to be printed`, 120000, 250);
  await waitFor(() => readdirSync(box.dirs.tmp).every((n) => !n.startsWith('lumvo-print-')), 'the prepared pages to be removed', 20000);
  assert.equal(existsSync(earlierPrint(box)), false, 'not to the file of an earlier print');
  return sizes;
}

/** Ctrl+P as a user gives it: a click on the page first, so that the web view has the keys. */
async function pressCtrlP(box, user, windowId) {
  const { w, h } = windowGeometry(box, windowId);
  await user.click(windowId, [Math.round(w / 2), Math.round(h / 2)]);
  await user.keys(windowId, 'ctrl+p');
}

/** Waits until the document is open: the program puts it at the top of the recent list. */
function waitDocumentOpen(box, doc) {
  return waitFor(() => recentOf(box)[0] === doc, `${doc} to open`, 60000, 200);
}

test('prints every page at its own size through the dialog\'s file printer, to a PDF beside the document', { skip }, async () => {
  const box = desktop.sandbox();
  mkdirSync(join(box.dirs.home, '文档'), { recursive: true });
  const doc = join(box.dirs.home, '文档', '混合.ofd');
  const out = join(box.dirs.home, '文档', '混合.pdf');
  writeFileSync(doc, MIXED);
  const { app, user, windowId } = await programOn(box, doc);
  try {
    await waitDocumentOpen(box, doc);
    await pressCtrlP(box, user, windowId);
    const sizes = await printFromDialog(box, user, out);
    assert.deepEqual(sizes, [[595, 397], [595, 842], [842, 595]]);
    const first = greyPage(out, 1, 50);
    const k = 50 / 25.4;
    assert.ok(first.at(Math.round(10 * k), Math.round(10 * k)) < 60, 'the mark in the top left corner');
    assert.ok(first.at(Math.round(100 * k), Math.round(70 * k)) > 240, 'white elsewhere');
    assert.ok(existsSync(join(box.hostFolder, 'print-settings.ini')), 'the settings are kept for the next time');
  } finally {
    await closeApp(app);
  }
});

test('two invoices to an A4 sheet, with a dashed cut line between them', { skip }, async () => {
  const box = desktop.sandbox();
  const doc = join(box.dirs.home, '发票.ofd');
  const out = join(box.dirs.home, '发票.pdf');
  writeFileSync(doc, INVOICES);
  const { app, user, windowId } = await programOn(box, doc);
  try {
    await waitDocumentOpen(box, doc);
    const { w, h } = windowGeometry(box, windowId);
    const controls = await controlCentres({ width: w, height: h });
    await user.click(windowId, controls.btnPrint);
    await user.click(windowId, controls['print.twoUp']);
    const sizes = await printFromDialog(box, user, out);
    assert.deepEqual(sizes, [[595, 842], [595, 842]], 'three invoices on two A4 sheets');
    const sheet = greyPage(out, 1, 50);
    const px = (mm) => Math.round((mm * 50) / 25.4);
    // Invoices centred in each half: 4.25 mm above and below each.
    assert.ok(sheet.at(px(10), px(14)) < 60, 'the first invoice\'s mark');
    assert.ok(sheet.at(px(10), px(163)) < 60, 'the second invoice\'s mark');
    const cutRow = Array.from({ length: sheet.w }, (_, x) => Math.min(sheet.at(x, px(148.5)), sheet.at(x, px(148.5) - 1), sheet.at(x, px(148.5) + 1)));
    const inked = cutRow.filter((v) => v < 235).length / sheet.w;
    assert.ok(inked > 0.3 && inked < 0.95, `a dashed line across the sheet (${Math.round(inked * 100)}% inked)`);
  } finally {
    await closeApp(app);
  }
});

test('a printed invoice is close to the page the viewer\'s engine draws', { skip: skip || (!corpus('ofd') && 'document corpus not found') }, async () => {
  const box = desktop.sandbox();
  const doc = join(box.dirs.home, INVOICE_CORPUS);
  const out = join(box.dirs.home, INVOICE_CORPUS.replace(/\.ofd$/, '.pdf'));
  writeFileSync(doc, execFileSync('cat', [join(corpus('ofd'), INVOICE_CORPUS)]));
  const { app, user, windowId } = await programOn(box, doc);
  let printed;
  try {
    await waitDocumentOpen(box, doc);
    await pressCtrlP(box, user, windowId);
    await printFromDialog(box, user, out);
    printed = greyPage(out, 1, 60);
  } finally {
    await closeApp(app);
  }
  const ctx = await openBrowser();
  try {
    await ctx.page.goto(ctx.url('/ui/index.html'));
    const screen = await ctx.page.evaluate(async (url) => {
      const { openDocument } = await import('/ui/js/engine/open-document.js');
      const engine = await openDocument(new Uint8Array(await (await fetch(url)).arrayBuffer()), 'invoice.ofd');
      const c = await engine.render(0, { purpose: 'print', scale: 60 / 25.4, pixelRatio: 1 });
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const grey = [];
      for (let i = 0; i < data.length; i += 4) grey.push(Math.round(0.299 * data[i] + 0.587 * data[i + 1] + 0.114 * data[i + 2]));
      return { w: c.width, h: c.height, grey };
    }, `/corpus/ofd/${encodeURIComponent(INVOICE_CORPUS)}`);
    assert.ok(Math.abs(printed.w - screen.w) <= 1 && Math.abs(printed.h - screen.h) <= 1, `sizes ${printed.w}×${printed.h} and ${screen.w}×${screen.h}`);
    const block = blockDifference(printed, screen, BLOCK_PX);
    const blank = blockDifference(printed, { ...screen, grey: screen.grey.map(() => 255) }, BLOCK_PX);
    assert.ok(block.mean < MEAN_LIMIT, `mean difference ${block.mean.toFixed(2)} of 255`);
    assert.ok(block.far < FAR_LIMIT, `${(100 * block.far).toFixed(2)}% of blocks far apart`);
    assert.ok(blank.mean > 1.5 * MEAN_LIMIT, `a blank page is far from the print (${blank.mean.toFixed(2)})`);
  } finally {
    await ctx.close();
  }
});
