// The page side of the host inside the real web view, seen by a probe page built into the
// host in place of the viewer: commands and their errors, read_file's bytes over the scheme,
// what the scheme serves and refuses, events, and a view that never leaves the app's pages.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir } from '../support/paths.mjs';
import { closeApp, desktopSkip, runApp, startApp, useDesktop, waitFor } from '../support/desktop.mjs';

const probe = join(buildDir, 'lumvo_probe');
const skip = desktopSkip() || (!existsSync(probe) && `probe program not built: ${probe}`);

describe('bridge, scheme and navigation in the real web view', { skip }, () => {
  const { sandbox } = useDesktop();

  test('the probe page sees the commands, the bytes, the scheme and the guard as designed', async () => {
    const box = sandbox();
    const fixture = join(box.dirs.tmp, '样例 文件.ofd');
    writeFileSync(fixture, 'PK\u0003\u0004 探针');
    const app = startApp(box, [fixture], { LUMVO_BENCH_PLAN: fixture }, probe);
    try {
      const seen = await waitFor(() => {
        const s = box.readJson(box.stateFile);
        return s && s.ready ? s : null;
      }, 'the probe page to report', 30000);
      assert.deepEqual(seen.shape, ['function', 'function', 'function']);
      assert.deepEqual(seen.offered, { path: fixture, text: 'PK\u0003\u0004 探针', again: null }, 'the start-up document, offered once');
      assert.deepEqual(seen.unknown, { error: '未知命令：no_such_command' });
      assert.deepEqual(seen.badArgs, { error: '命令 read_file 的参数 path 应为字符串' });
      assert.deepEqual(seen.missing, { error: '无法读取文件：/nonexistent/x.ofd（文件不存在）' });
      assert.deepEqual(seen.read, { uint8: true, text: 'PK\u0003\u0004 探针' });
      assert.equal(seen.fileName, '样例 文件.ofd');
      const { otherHost, ...ownOrigin } = seen.statuses;
      assert.deepEqual(ownOrigin, { page: 200, missing: 404, climbing: 404, bogusToken: 404 });
      assert.notEqual(otherHost, 200, 'another host name of the scheme serves nothing');
      assert.equal(seen.pageType, 'text/html; charset=utf-8');
      assert.deepEqual(seen.background, {}, 'resolves with nothing');
      assert.ok(seen.badBackground.error, 'a colour channel above 255 is refused');
      assert.deepEqual(seen.policy, {
        inlineRan: false, evaluated: 'EvalError', violations: true, styleAttribute: '7px', styleElement: '0px',
      }, 'the page runs only its own script files and style sheets');
      const refused = { ok: false, error: '命令只接受来自本程序主页面的请求' };
      assert.deepEqual(seen.outsiders, { direct: refused, frame: refused, frameBridge: 'undefined' });

      // A later launch's document arrives as an event.
      const later = await runApp(box, ['/docs/later.PDF'], 2000);
      assert.equal(later.code, 0);
      const withEvent = await waitFor(() => {
        const s = box.readJson(box.stateFile);
        return s && s.events && s.events.length ? s : null;
      }, 'the open-file event');
      assert.deepEqual(withEvent.events, ['/docs/later.PDF']);

      const done = await waitFor(() => {
        const s = box.readJson(box.stateFile);
        return s && s.stayed ? s : null;
      }, 'the navigation attempts', 30000);
      assert.deepEqual(done.stayed, ['https://example.com/', 'file:///etc/hostname', 'data:text/html,away', 'lumvo://other/x.html']);
      assert.equal(done.opened, false, 'no second window opens');
    } finally {
      await closeApp(app);
    }
  });
});
