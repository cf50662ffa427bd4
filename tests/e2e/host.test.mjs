// The real program under a virtual display: window and geometry file, documents from the
// command line and from later launches, the association mode, and geometry across runs.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { buildDir } from '../support/paths.mjs';
import {
  closeApp, desktopSkip, findWindow, moveWindow, recentOf, resizeWindow, runApp, startApp, useDesktop, waitFor,
  windowGeometry,
} from '../support/desktop.mjs';

const sample = join(buildDir, 'sample', 'lumvo-sample.ofd');
const skip = desktopSkip() || (!existsSync(sample) && `sample document not built: ${sample}`);

describe('desktop host', { skip }, () => {
  const { sandbox } = useDesktop();

  test('shows its window, writes window.json, and opens the documents of this and later launches', async () => {
    const box = sandbox();
    const first = join(box.dirs.tmp, '第一份.ofd');
    const second = join(box.dirs.tmp, 'second copy.OFD');
    copyFileSync(sample, first);
    copyFileSync(sample, second);

    const app = startApp(box, [first]);
    try {
      await findWindow(box, undefined, app);
      const geometry = await waitFor(() => box.readJson(box.windowFile), 'window.json');
      assert.equal(geometry.w, 1240);
      assert.equal(geometry.h, 840);
      assert.equal(geometry.maximized, false);
      assert.match(readFileSync(box.windowFile, 'utf8'), /^\{"x":-?\d+,"y":-?\d+,"w":1240,"h":840,"maximized":false,"scale":1(\.0)?\}$/);
      await waitFor(() => recentOf(box).includes(first), `${first} in the recent list`, 30000);

      // A later launch hands its document over and ends at once; the first keeps running.
      const later = await runApp(box, [second], 2000);
      assert.equal(later.killed, false, 'the later launch ended by itself');
      assert.equal(later.code, 0, later.stderr);
      assert.ok(app.running(), 'the first instance still runs');
      const recent = await waitFor(() => {
        const r = recentOf(box);
        return r.includes(second) ? r : null;
      }, `${second} in the recent list`, 30000);
      assert.deepEqual(recent.slice(0, 2), [second, first], 'newest first');
      assert.ok(app.running(), 'one instance for both documents');

      // Both entered the desktop's recent files too, which file managers show.
      const xbel = join(box.dirs.data, 'recently-used.xbel');
      await waitFor(() => {
        const text = existsSync(xbel) ? readFileSync(xbel, 'utf8') : '';
        return [first, second].every((p) => text.includes(pathToFileURL(p).href)) || null;
      }, 'both documents in recently-used.xbel', 30000);
    } finally {
      await closeApp(app);
    }
  });

  test('a window moved and resized before closing comes back there at the next start', async () => {
    const box = sandbox();
    const app = startApp(box);
    try {
      const id = await findWindow(box, undefined, app);
      assert.ok(moveWindow(box, id, 150, 120));
      assert.ok(resizeWindow(box, id, 1000, 700));
      await waitFor(() => {
        const g = windowGeometry(box, id);
        return g.w === 1000 && g.h === 700;
      }, 'the resize');
    } finally {
      assert.equal((await closeApp(app)).code, 0);
    }
    const saved = box.readJson(box.windowFile);
    assert.deepEqual(saved, { x: 150, y: 120, w: 1000, h: 700, maximized: false, scale: 1 });

    const again = startApp(box);
    try {
      const id = await findWindow(box, undefined, again);
      const g = await waitFor(() => {
        const now = windowGeometry(box, id);
        return now.w === 1000 ? now : null;
      }, 'the restored size');
      assert.deepEqual(g, { x: 150, y: 120, w: 1000, h: 700 });
    } finally {
      await closeApp(again);
    }
  });

  test('a stale socket from an instance that died does not block the next start', async () => {
    const box = sandbox();
    const crashed = startApp(box);
    await findWindow(box, undefined, crashed);
    crashed.proc.kill('SIGKILL');
    await crashed.exited;
    const app = startApp(box, [sample]);
    try {
      await findWindow(box, undefined, app);
      await waitFor(() => recentOf(box).includes(sample), 'the document of the new start', 30000);
    } finally {
      await closeApp(app);
    }
  });

  test('--assoc switches the association on and off and reports it', async () => {
    const box = sandbox();
    const steps = [
      { arg: '--assoc', out: 'off' },
      { arg: '--assoc=on', out: '已关联 .ofd 文件' },
      { arg: '--assoc', out: 'on' },
      { arg: '--assoc=On', out: 'on' },
      { arg: '--assoc=off', out: '已取消 .ofd 关联' },
      { arg: '--assoc=status', out: 'off' },
    ];
    for (const step of steps) {
      const r = await runApp(box, [step.arg]);
      assert.equal(r.code, 0, `${step.arg}: ${r.stderr}`);
      assert.equal(r.stdout, `${step.out}\n`, step.arg);
      assert.equal(readFileSync(box.assocResult, 'utf8'), step.out, step.arg);
      if (step.arg === '--assoc=on') {
        assert.match(readFileSync(box.desktopEntry, 'utf8'), /^Exec=".*\/lumvo" %f$/m);
        assert.match(readFileSync(box.mimeappsList, 'utf8'), /^application\/ofd=lumvo\.desktop$/m);
        assert.ok(existsSync(box.mimePackage));
        assert.equal(readFileSync(box.assocFlag, 'utf8'), 'ofd');
      }
    }
    assert.ok(!existsSync(box.desktopEntry), 'the desktop entry is gone');
    assert.doesNotMatch(readFileSync(box.mimeappsList, 'utf8'), /lumvo\.desktop/);
    assert.ok(!existsSync(box.assocFlag));
  });

  test('--assoc=on without any user folder fails with 1 and says why', async () => {
    const box = sandbox();
    const r = await runApp({ ...box, env: { PATH: box.env.PATH, TMPDIR: box.dirs.tmp } }, ['--assoc=on']);
    assert.equal(r.code, 1);
    assert.equal(r.stdout, '无法定位用户数据目录\n');
  });
});
