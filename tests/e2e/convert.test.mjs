// `lumvo --convert` end to end: several corpus files to PDF and to PNG in one run each,
// a bad input reported on its own line while the others still convert, a non-zero exit
// then, outputs checked with qpdf, pdfinfo and the PNG headers, no temporaries left, a
// running window that does not take the conversion over, and a clear refusal without a display.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { corpus, corpusSkip } from '../support/paths.mjs';
import { closeApp, desktopSkip, findWindow, lumvoExe, runApp, startApp, useDesktop } from '../support/desktop.mjs';

const skip = desktopSkip() || corpusSkip('ofd') || corpusSkip('pdf');
const LIMIT_MS = 240000;

/** Width and height from a PNG file's header. */
function pngSize(file) {
  const b = readFileSync(file);
  assert.equal(b.subarray(1, 4).toString(), 'PNG', file);
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
}

function pdfPages(file) {
  execFileSync('qpdf', ['--check', file]);
  return Number(execFileSync('pdfinfo', [file], { encoding: 'utf8' }).match(/^Pages:\s+(\d+)/m)[1]);
}

const lines = (text) => text.split('\n').filter(Boolean);

describe('lumvo --convert', { skip }, () => {
  const desktop = useDesktop();

  test('OFD and PDF files to PDF in one run: a bad input gets its line and exit 1, the others convert; a running window stays out of it', async () => {
    const box = desktop.sandbox();
    const out = join(box.root, 'out');
    const bad = join(box.root, '坏文件.ofd');
    writeFileSync(bad, 'PK\u0003\u0004 not really a package');
    const inputs = [join(corpus('ofd'), '发票示例.ofd'), join(corpus('ofd'), 'helloworld.ofd'), bad, join(corpus('pdf'), 'tracemonkey.pdf')];

    const viewer = startApp(box);
    try {
      await findWindow(box, 30000, viewer);
      const r = await runApp(box, ['--convert', '--to', 'pdf', '--out', out, ...inputs], LIMIT_MS);
      assert.equal(r.killed, false, 'ended on its own');
      assert.equal(r.code, 1, r.stdout + r.stderr);
      const printed = lines(r.stdout);
      const outcome = (l) => (l.startsWith('已转换：') ? 'ok' : l.startsWith('转换失败：') ? 'failed' : l);
      assert.deepEqual(printed.map(outcome), ['ok', 'ok', 'failed', 'ok']);
      assert.equal(printed[0], `已转换：${inputs[0]} → ${join(out, '发票示例.pdf')}`);
      assert.match(printed[2], /^转换失败：.*坏文件\.ofd（.+）$/);
    } finally {
      await closeApp(viewer);
    }
    assert.deepEqual(readdirSync(out).sort(), ['helloworld.pdf', 'tracemonkey.pdf', '发票示例.pdf'], 'the outputs and nothing else');
    assert.ok(pdfPages(join(out, '发票示例.pdf')) >= 1);
    assert.ok(pdfPages(join(out, 'helloworld.pdf')) >= 1);
    assert.ok(readFileSync(join(out, 'tracemonkey.pdf')).equals(readFileSync(inputs[3])), 'an unturned PDF is copied as it is');
    const a4 = execFileSync('pdfinfo', [join(out, '发票示例.pdf')], { encoding: 'utf8' }).match(/Page size:\s+([\d.]+) x ([\d.]+)/);
    assert.ok(Number(a4[1]) > 100 && Number(a4[2]) > 100, 'a real page size');
  });

  test('to PNG at a chosen resolution: one image per page, named like the ZIP export, sized by --dpi', async () => {
    const box = desktop.sandbox();
    const out = join(box.root, 'pages');
    const inputs = [join(corpus('ofd'), 'helloworld.ofd'), join(corpus('pdf'), 'tracemonkey.pdf')];
    const r = await runApp(box, ['--convert', '--to', 'png', '--dpi', '72', '--out', out, ...inputs], LIMIT_MS);
    assert.equal(r.code, 0, r.stdout + r.stderr);
    const printed = lines(r.stdout);
    assert.equal(printed.length, 2);
    assert.equal(printed[1], `已转换：${inputs[1]} → ${join(out, 'tracemonkey-第1页.png')} … tracemonkey-第14页.png（14 页）`);
    const files = readdirSync(out);
    const pdfPngs = files.filter((f) => f.startsWith('tracemonkey-第'));
    assert.equal(pdfPngs.length, 14);
    assert.deepEqual(pngSize(join(out, 'tracemonkey-第1页.png')), [612, 792], 'US Letter at 72 pixels per inch');
    const ofdPngs = files.filter((f) => f.startsWith('helloworld-第'));
    assert.ok(ofdPngs.length >= 1 && files.length === ofdPngs.length + 14, `nothing but the pages: ${files}`);
    const [w, h] = pngSize(join(out, 'helloworld-第1页.png'));
    assert.ok(w > 100 && h > 100 && w < 2000 && h < 2000, `an OFD page at 72 pixels per inch: ${w} × ${h}`);
  });

  test('wrong options and a missing display are refused with a clear line and status 2', () => {
    const box = desktop.sandbox();
    const env = { ...box.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const file = join(corpus('ofd'), 'helloworld.ofd');
    const headless = spawnSync(lumvoExe, ['--convert', '--to', 'pdf', '--out', join(box.root, 'x'), file], { env, encoding: 'utf8', timeout: 30000 });
    assert.equal(headless.status, 2);
    assert.match(headless.stderr, /没有可用的图形显示.*xvfb-run/);
    const wrong = spawnSync(lumvoExe, ['--convert', '--to', 'jpg', file], { env: box.env, encoding: 'utf8', timeout: 30000 });
    assert.equal(wrong.status, 2);
    assert.equal(wrong.stderr.trim(), '转换失败：--to 只能是 pdf 或 png');
  });
});
