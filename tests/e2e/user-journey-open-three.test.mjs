// The real program under a virtual display, started with one document while two later
// launches hand over two more at once: the tab left active draws its first page before any
// thumbnail is drawn, and no thumbnail is drawn for a tab that was left. The program tells its
// drawings on standard error with start-up tracing on (ui/js/app/trace-events.js).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir } from '../support/paths.mjs';
import { closeApp, desktopSkip, findWindow, recentOf, runApp, startApp, useDesktop, waitFor } from '../support/desktop.mjs';

const sample = join(buildDir, 'sample', 'lumvo-sample.ofd');
const skip = desktopSkip() || (!existsSync(sample) && `sample document not built: ${sample}`);

/** The drawings the program told, in order: {kind: 'page'|'thumbnail', name, index}. */
function drawings(stderr) {
  return [...stderr.matchAll(/^lumvo-trace (page|thumbnail)-drawn:([^:\s]*):(\d+) \d+$/gm)]
    .map((m) => ({ kind: m[1], name: decodeURIComponent(m[2]), index: Number(m[3]) }));
}

describe('opening three documents at once in the real program', { skip }, () => {
  const { sandbox } = useDesktop();

  test('the active tab\'s first page is drawn before any thumbnail', async () => {
    const box = sandbox();
    const paths = ['甲.ofd', '乙.ofd', '丙.ofd'].map((name) => join(box.dirs.tmp, name));
    for (const p of paths) copyFileSync(sample, p);
    const app = startApp(box, [paths[0]], { LUMVO_TRACE_STARTUP: '1' });
    try {
      // The two later launches go together once the first is the running instance (a launch
      // that won the race would be the window itself).
      await waitFor(() => /^lumvo-trace instance /m.test(app.output().stderr), 'the first launch running as the instance', 30000);
      const later = await Promise.all(paths.slice(1).map((p) => runApp(box, [p], 30000)));
      assert.deepEqual(later.map((r) => r.code), [0, 0], later.map((r) => r.stderr).join('\n'));
      await findWindow(box, undefined, app);
      await waitFor(() => paths.every((p) => recentOf(box).includes(p)), 'the three documents in the recent list', 60000);
      const first = await waitFor(() => drawings(app.output().stderr).find((d) => d.kind === 'thumbnail'), 'a thumbnail drawn', 60000);
      const seen = drawings(app.output().stderr);
      const upTo = seen.indexOf(seen.find((d) => d.kind === 'thumbnail'));
      const pageOne = seen.findIndex((d) => d.kind === 'page' && d.name === first.name && d.index === 0);
      assert.ok(pageOne >= 0 && pageOne < upTo, `first page of ${first.name} before any thumbnail: ${JSON.stringify(seen)}`);
      assert.equal(recentOf(box)[0], join(box.dirs.tmp, first.name), 'the thumbnails are the active tab\'s: the last document opened');
      assert.ok(!seen.some((d) => d.kind === 'thumbnail' && d.name !== first.name), 'no thumbnail of a tab that was left');
    } finally {
      await closeApp(app);
    }
  });
});
