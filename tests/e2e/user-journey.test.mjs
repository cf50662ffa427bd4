// A user's session with the real program under a virtual display, driven by pointer, keys
// and the native dialogs: start with an OFD from the command line and export its first page,
// its last page (End), all its pages and the document; open a PDF with Ctrl+O, save it
// unchanged, turn a page and export again; choose the light theme, hide the rail, move and
// size the window, close, start again, and find everything as it was left.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { corpus, corpusSkip } from '../support/paths.mjs';
import { CHROMIUM } from '../support/browser.mjs';
import {
  closeApp, desktopSkip, findWindow, makeSandbox, moveWindow, recentOf, resizeWindow, startApp, startDisplay,
  waitFor, windowGeometry,
} from '../support/desktop.mjs';
import { OFD_SPOTS, OFD_THREE_PAGES } from '../browser/exporter-fixtures.mjs';
import { zipListing } from '../support/zip-listing.mjs';
import { controlCentres, pixelAt, pngSize, regionBrightness, userAt, waitWritten } from './user-journey-driver.mjs';

const PX_PER_MM = (96 / 25.4) * 2;
const STAGE_MIDDLE = [420, 320, 400, 240]; // x, y, w, h inside the page area of a 1240 × 840 window
const TOOLBAR = [300, 8, 300, 34];
const skip = desktopSkip() || corpusSkip('pdf') || (!existsSync(CHROMIUM) && `Chromium not found at ${CHROMIUM} (it lays out the page to find the controls)`);

// The program tells its drawings on standard error with start-up tracing on (trace-events.js).
const TRACING = { LUMVO_TRACE_STARTUP: '1' };
const drawnTrace = (name, index) => `lumvo-trace page-drawn:${encodeURIComponent(name)}:${index} `;

describe('a user session in the real program', { skip }, () => {
  let screen;
  let box;
  let user;
  let at; // control centres
  let app;
  let win;
  let ofdPath;
  let pdfPath;
  let out;

  /** Waits until the program says it drew page `index` of `name`, and the page area shows white paper. */
  async function waitPageShown(what, name, index = 0) {
    await waitFor(() => app.output().stderr.includes(drawnTrace(name, index)), what, 90000);
    await waitFor(() => regionBrightness(box, win, STAGE_MIDDLE) > 0.7, `${what}: white paper on screen`, 20000);
  }

  async function exportVia(entry, folder) {
    await user.click(win, at.btnExport);
    await user.click(win, at[`export.${entry}`]);
    await user.saveInto(folder);
  }

  before(async () => {
    screen = await startDisplay();
    box = makeSandbox(screen.display);
    user = userAt(box);
    at = await controlCentres();
    mkdirSync(join(box.dirs.tmp, 'docs'));
    ofdPath = join(box.dirs.tmp, 'docs', '报告.ofd');
    writeFileSync(ofdPath, OFD_THREE_PAGES);
    pdfPath = join(box.dirs.tmp, 'docs', 'tracemonkey.pdf');
    copyFileSync(join(corpus('pdf'), 'tracemonkey.pdf'), pdfPath);
    out = (name) => {
      const dir = join(box.dirs.tmp, name);
      mkdirSync(dir, { recursive: true });
      return dir;
    };
  });
  after(async () => {
    if (app) await closeApp(app);
    await screen?.stop();
    box?.remove();
  });

  test('started with an OFD, its first and (after End) last page, all its pages and the whole document are exported through the save dialog', async () => {
    app = startApp(box, [ofdPath], TRACING);
    win = await findWindow(box, undefined, app);
    await waitFor(() => recentOf(box)[0] === ofdPath, 'the OFD in the recent list', 60000);
    await waitPageShown('the OFD page drawn', '报告.ofd');

    const pngDir = out('png');
    await exportVia('pagePng', pngDir);
    const png = join(pngDir, '报告-第1页.png');
    await waitWritten(png);
    assert.deepEqual(pngSize(png), [1587, 2245]);
    for (const spot of OFD_SPOTS.glyphs) {
      const [r, g, b] = pixelAt(png, spot.map((v) => v * PX_PER_MM));
      assert.ok(r < 80 && g < 80 && b < 80, `embedded-font glyph at ${spot} drawn, got ${[r, g, b]}`);
    }
    const [r, g, b] = pixelAt(png, OFD_SPOTS.image.map((v) => v * PX_PER_MM));
    assert.ok(b > 200 && r < 80 && g < 80, `image drawn, got ${[r, g, b]}`);

    await user.keys(win, 'End');
    await exportVia('pagePng', pngDir);
    await waitWritten(join(pngDir, '报告-第3页.png'));

    const zipDir = out('zip');
    await exportVia('allPng', zipDir);
    const zip = join(zipDir, '报告-全部页图片.zip');
    await waitWritten(zip);
    assert.match(execFileSync('unzip', ['-t', zip], { encoding: 'utf8' }), /No errors detected/);
    assert.deepEqual(zipListing(zip), [1, 2, 3].map((n) => [`报告-第${n}页.png`, true, 1587, 2245]));

    const pdfDir = out('pdf');
    await exportVia('savePdf', pdfDir);
    const pdf = join(pdfDir, '报告.pdf');
    await waitWritten(pdf);
    execFileSync('qpdf', ['--check', pdf]);
    const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
    assert.match(info, /Pages:\s+3\n/);
    assert.match(info, /Page size:\s+595\.\d+ x 841\.\d+ pts/);
    execFileSync('pdftoppm', ['-r', '24', '-png', pdf, join(pdfDir, 'page')]);
    assert.equal(readdirSync(pdfDir).filter((f) => /^page-\d+\.png$/.test(f)).length, 3, 'poppler draws three pages');
  });

  test('a PDF opened with Ctrl+O is saved unchanged; with its first page turned, as a turned PNG and a rebuilt PDF', async () => {
    await user.keys(win, 'ctrl+o');
    await user.openPath(pdfPath);
    await waitFor(() => recentOf(box)[0] === pdfPath, 'the PDF in the recent list', 60000);
    await waitPageShown('the PDF page drawn', 'tracemonkey.pdf');

    const asIs = out('pdf-as-is');
    await exportVia('savePdf', asIs);
    const same = join(asIs, 'tracemonkey.pdf');
    await waitWritten(same);
    assert.ok(readFileSync(same).equals(readFileSync(pdfPath)), 'byte for byte the opened file');

    await user.click(win, at.btnRotate);
    await user.click(win, at['rotate.cur']);
    const turned = out('turned');
    await exportVia('pagePng', turned);
    const png = join(turned, 'tracemonkey-第1页.png');
    await waitWritten(png);
    assert.deepEqual(pngSize(png), [1584, 1224], 'Letter at 144 DPI, turned');

    await exportVia('savePdf', turned);
    const rebuilt = join(turned, 'tracemonkey.pdf');
    await waitWritten(rebuilt, 300000);
    execFileSync('qpdf', ['--check', rebuilt]);
    const info = execFileSync('pdfinfo', ['-f', '1', '-l', '2', rebuilt], { encoding: 'utf8' });
    assert.match(info, /Pages:\s+14\n/);
    const sizes = [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)/g)].map((m) => [Math.round(m[1]), Math.round(m[2])]);
    assert.deepEqual(sizes, [[792, 612], [612, 792]], 'the first page turned, the second not');
    execFileSync('pdftoppm', ['-r', '36', '-f', '1', '-l', '1', '-png', rebuilt, join(turned, 'first')]);
    const first = readdirSync(turned).find((f) => f.startsWith('first'));
    const [w, h] = pngSize(join(turned, first));
    assert.ok(w > h, `poppler draws the first page landscape (${w} × ${h})`);
  });

  test('theme, rail, recent list and window geometry are as they were left after closing and starting again', async () => {
    await user.click(win, at.btnSettings);
    await user.click(win, at['theme.light']);
    await user.click(win, at.btnSetClose);
    await user.click(win, at.btnSide);
    await waitFor(() => {
      const s = box.readJson(box.stateFile);
      return s && s.theme === 'light' && s.railOn === false;
    }, 'the light theme and the hidden rail in the state file', 20000);
    assert.ok(regionBrightness(box, win, TOOLBAR) > 0.8, 'the toolbar is light');

    moveWindow(box, win, 120, 90);
    resizeWindow(box, win, 1100, 760);
    await waitFor(() => {
      const g = windowGeometry(box, win);
      return g.w === 1100 && g.h === 760;
    }, 'the window at its new size');
    const left = windowGeometry(box, win);
    await closeApp(app);

    app = startApp(box, [], TRACING);
    win = await findWindow(box, undefined, app);
    await waitFor(() => {
      const g = windowGeometry(box, win);
      return g.x === left.x && g.y === left.y && g.w === left.w && g.h === left.h;
    }, 'the window where and as large as it was', 20000);
    const s = box.readJson(box.stateFile);
    assert.deepEqual(s.recent.slice(0, 2), [pdfPath, ofdPath], 'newest first');
    assert.equal(s.theme, 'light');
    assert.equal(s.railOn, false);
    await waitFor(() => regionBrightness(box, win, TOOLBAR) > 0.8, 'the light toolbar after the restart', 20000);
  });
});
