// Signature checks of the real program: `lumvo --verify` without a display (its table, JSON
// and exit status), and the signature panel of the window showing the verdict of a signed
// document and of a copy with one byte of a page changed.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { corpus, corpusSkip, repoRoot } from '../support/paths.mjs';
import { closeApp, desktopSkip, findWindow, lumvoExe, makeSandbox, recentOf, screenshot, startApp, startDisplay, waitFor } from '../support/desktop.mjs';
import { controlCentres, userAt } from './user-journey-driver.mjs';
import { readPpm } from '../support/ppm.mjs';

const skip = desktopSkip() || corpusSkip('ofd');
const SIGNED = 'SignScaleError.ofd';
const PAGE = 'Doc_0/Pages/Page_0/Content.xml';
// The verdict badges' colours (signatures.css): valid green, modified red.
const GREEN = [31, 122, 58];
const RED = [179, 38, 30];

/** A copy of `source` at `target` with one byte of `entry` changed, written with Python's zipfile. */
function tamperedCopy(source, target, entry) {
  const script = `
import sys, zipfile
src, dst, name = sys.argv[1:4]
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, 'w', zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == name:
            data = bytearray(data); data[len(data) // 2] ^= 1; data = bytes(data)
        zout.writestr(item, data)
`;
  const r = spawnSync('python3', ['-c', script, source, target, entry], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
}

/** Runs the program with no display at all. */
function runHeadless(box, args) {
  const env = { ...box.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  return spawnSync(lumvoExe, args, { env, encoding: 'utf8', timeout: 60000 });
}

/** Pixels of a colour (within a tolerance) in the right-hand panel area of a window shot. */
function colourInPanel(shot, [r, g, b], { width = 320, top = 100 } = {}) {
  const { w, h, rgb } = readPpm(readFileSync(shot));
  let n = 0;
  for (let y = top; y < h; y++) {
    for (let x = w - width; x < w; x++) {
      const i = (y * w + x) * 3;
      if (Math.abs(rgb[i] - r) < 14 && Math.abs(rgb[i + 1] - g) < 14 && Math.abs(rgb[i + 2] - b) < 14) n++;
    }
  }
  return n;
}

describe('signature checks of the real program', { skip }, () => {
  let screen;
  let box;
  let signed;
  let tampered;
  before(async () => {
    screen = await startDisplay();
    box = makeSandbox(screen.display);
    signed = join(box.dirs.tmp, SIGNED);
    copyFileSync(join(corpus('ofd'), SIGNED), signed);
    tampered = join(box.dirs.tmp, '改过的.ofd');
    tamperedCopy(signed, tampered, PAGE);
  });
  after(async () => {
    await screen?.stop();
    box?.remove();
  });

  test('--verify needs no display: a table, JSON, and the exit status of the worst file', () => {
    const valid = runHeadless(box, ['--verify', signed]);
    assert.equal(valid.status, 0, valid.stderr);
    assert.match(valid.stdout, /签名 1（签章）：签名有效/);
    assert.match(valid.stdout, /\[通过\] 文件摘要/);
    assert.match(valid.stdout, /未验证证书链（未设置受信任的根证书）/);

    const both = runHeadless(box, ['--verify', signed, tampered, '--json']);
    assert.equal(both.status, 1, both.stderr);
    const reports = JSON.parse(both.stdout);
    assert.deepEqual(reports.map((r) => r.signatures.map((s) => s.verdictText)), [['签名有效'], ['文档已被修改']]);
    assert.equal(reports[1].signatures[0].checks[0].detail, `文件摘要不符：/${PAGE}`);

    const missing = runHeadless(box, ['--verify', signed, join(box.dirs.tmp, 'gone.ofd')]);
    assert.equal(missing.status, 2);
    assert.match(missing.stdout, /无法读取/);

    const unsigned = runHeadless(box, ['--verify', join(corpus('ofd'), 'hello.ofd')]);
    assert.equal(unsigned.status, 3, 'a document without a signature is not "all valid"');
    assert.match(unsigned.stdout, /文档没有签名/);

    const version = readFileSync(join(repoRoot, 'CMakeLists.txt'), 'utf8').match(/project\(lumvo VERSION ([\d.]+)/)[1];
    assert.equal(runHeadless(box, ['--version']).stdout.trim(), `Lumvo ${version}`);
    const help = runHeadless(box, ['--help']);
    assert.equal(help.status, 0);
    for (const option of ['--verify', '--json', '--version', '--assoc']) assert.ok(help.stdout.includes(option), option);
  });

  test('the panel shows the verdict of the signed document, then of the tampered copy in its own tab', async () => {
    const at = await controlCentres();
    const user = userAt(box);
    const app = startApp(box, [signed]);
    try {
      const win = await findWindow(box, undefined, app);
      await waitFor(() => recentOf(box)[0] === signed, 'the signed document open', 60000);
      await user.click(win, at.btnSignatures);
      const shot = join(box.dirs.tmp, 'panel.ppm');
      const seen = (colour) => () => screenshot(box, shot, win) && colourInPanel(shot, colour) > 150;
      await waitFor(seen(GREEN), 'the green verdict of the signed document', 60000, 500);
      assert.ok(colourInPanel(shot, RED) < 20, 'no red verdict for the signed document');

      const second = spawnSync(lumvoExe, [tampered], { env: box.env, timeout: 30000 });
      assert.equal(second.status, 0, 'the second launch hands the file over');
      await waitFor(() => recentOf(box)[0] === tampered, 'the tampered copy open', 60000);
      await waitFor(seen(RED), 'the red verdict of the tampered copy', 60000, 500);
      assert.ok(colourInPanel(shot, GREEN) < 20, 'no green verdict for the tampered copy');
    } finally {
      await closeApp(app);
    }
  });
});
