// The real program against hostile input from outside the page: malformed and slow
// hand-overs on its socket, a document that is a FIFO or a link to a device, an instance
// that does not answer, and a window.json with absurd sizes.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir } from '../support/paths.mjs';
import {
  WINDOW_TITLE, closeApp, desktopSkip, findWindow, recentOf, runApp, sendToInstance, startApp, useDesktop, waitFor,
  windowGeometry,
} from '../support/desktop.mjs';

const sample = join(buildDir, 'sample', 'lumvo-sample.ofd');
const skip = desktopSkip() || (!existsSync(sample) && `sample document not built: ${sample}`);

function visibleWindows(box) {
  const r = spawnSync('xdotool', ['search', '--onlyvisible', '--name', `^${WINDOW_TITLE}$`], { env: box.env, encoding: 'utf8' });
  return r.stdout.split('\n').filter(Boolean).length;
}

describe('desktop host against hostile input', { skip }, () => {
  const { sandbox } = useDesktop();

  test('malformed hand-overs are refused and the next good one still opens its document', async () => {
    const box = sandbox();
    const doc = join(box.dirs.tmp, 'after the noise.ofd');
    copyFileSync(sample, doc);
    const app = startApp(box);
    try {
      await findWindow(box, undefined, app);
      for (const text of ['{"argv":[],"cwd":5}', '{"argv":["lumvo",7],"cwd":"/"}', '["lumvo"]', '{"argv":', '']) {
        assert.equal(await sendToInstance(box, text), '', `no answer for ${text}`);
        assert.ok(app.running(), `still running after ${text}`);
      }
      const later = await runApp(box, [doc], 15000);
      assert.equal(later.code, 0, later.stderr);
      await waitFor(() => recentOf(box).includes(doc), `${doc} in the recent list`, 30000);
      assert.ok(app.running());
    } finally {
      await closeApp(app);
    }
  });

  test('a FIFO or a link to a device named as a document neither freezes nor ends the program', async () => {
    const box = sandbox();
    const fifo = join(box.dirs.tmp, 'pipe.ofd');
    assert.equal(spawnSync('mkfifo', [fifo]).status, 0);
    const zero = join(box.dirs.tmp, 'zero.pdf');
    symlinkSync('/dev/zero', zero);
    const doc = join(box.dirs.tmp, 'real.ofd');
    copyFileSync(sample, doc);
    const app = startApp(box, [fifo]);
    try {
      await findWindow(box, undefined, app);
      assert.equal((await runApp(box, [zero], 15000)).code, 0);
      assert.equal((await runApp(box, [doc], 15000)).code, 0);
      await waitFor(() => recentOf(box).includes(doc), 'the real document after the FIFO and the device', 30000);
      assert.deepEqual(recentOf(box).filter((p) => p === fifo || p === zero), []);
      assert.ok(app.running());
    } finally {
      await closeApp(app);
    }
  });

  test('a second launch that gets no answer says so and never becomes a second window', async () => {
    const box = sandbox();
    const app = startApp(box);
    try {
      await findWindow(box, undefined, app);
      process.kill(app.pid, 'SIGSTOP');
      const second = await runApp(box, [sample], 30000);
      process.kill(app.pid, 'SIGCONT');
      assert.equal(second.killed, false, 'it gave up by itself');
      assert.notEqual(second.code, 0);
      assert.match(second.stderr, /已有一个 Lumvo 正在运行，但它在 \d+ 秒内没有回应/);
      assert.equal(visibleWindows(box), 1, 'one window only');
      assert.ok(app.running());
    } finally {
      await closeApp(app);
    }
  });

  test('a window.json with absurd sizes gives a window within the screen, and is saved sane', async () => {
    const box = sandbox();
    spawnSync('mkdir', ['-p', box.hostFolder]);
    writeFileSync(box.windowFile, '{"x":10,"y":10,"w":2147483647,"h":2147483647,"maximized":false,"scale":1}');
    const app = startApp(box);
    try {
      const id = await findWindow(box, undefined, app);
      const g = windowGeometry(box, id);
      assert.ok(g.w <= 1920 && g.h <= 1080, `window ${g.w}×${g.h} on a 1920×1080 screen`);
      const saved = await waitFor(() => {
        const s = box.readJson(box.windowFile);
        return s && s.w <= 1920 ? s : null;
      }, 'a sane window.json');
      assert.ok(saved.h <= 1080, JSON.stringify(saved));
    } finally {
      await closeApp(app);
    }
  });
});
