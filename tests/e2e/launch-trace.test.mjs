// The start-up timeline of the real program (LUMVO_TRACE_STARTUP): the host's traces and
// the page's marks on one clock, in the order they happen, and a document handed to the
// running window getting marks of its own.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makePdf } from '../browser/pdf-fixtures.mjs';
import { ofdFixture, pageXml, pathObject } from '../support/ofd-fixture.mjs';
import { closeApp, desktopSkip, makeSandbox, startApp, startDisplay, waitFor } from '../support/desktop.mjs';

const skip = desktopSkip();

/** Every trace line as [name, ms], in the order printed. */
const traces = (app) => [...app.output().stderr.matchAll(/^lumvo-trace (\S+) (\d+)$/gm)].map((m) => [m[1], Number(m[2])]);
const timesOf = (app, name) => traces(app).filter(([n]) => n === name).map(([, t]) => t);

describe('the start-up timeline', { skip }, () => {
  let screen;
  let box;
  before(async () => {
    screen = await startDisplay({ width: 1400, height: 900 });
    box = makeSandbox(screen.display);
  });
  after(async () => {
    await screen?.stop();
    box?.remove();
  });

  test('a PDF launch: every mark once, on the host clock, in order; a handed-over OFD gets its own', async () => {
    const pdfPath = join(box.dirs.tmp, 'two pages.pdf');
    writeFileSync(pdfPath, makePdf({ pages: [{ w: 595, h: 842, text: 'one', box: true }, { w: 595, h: 842, text: 'two' }] }));
    const ofdPath = join(box.dirs.tmp, 'one page.ofd');
    writeFileSync(ofdPath, ofdFixture({ pages: [pageXml(pathObject({ attrs: 'Fill="true"' }))] }));
    const spawned = Date.now();
    const app = startApp(box, [pdfPath], { LUMVO_TRACE_STARTUP: '1' });
    try {
      await waitFor(() => timesOf(app, 'first-page-drawn').length === 1, 'page 1 drawn', 180000);
      await waitFor(() => timesOf(app, 'worker-ready').length === 1, 'the worker ready', 180000);
      const once = (name) => {
        const times = timesOf(app, name);
        assert.equal(times.length, 1, `${name} once: ${app.output().stderr}`);
        return times[0];
      };
      assert.ok(once('process') >= spawned - 1000, 'the host clock is the wall clock');
      // The library may load before the bytes arrive (a *.pdf starts it early), never before the page's script.
      const chains = [
        ['process', 'window-shown'],
        ['process', 'page-script', 'bytes-arrived', 'document-parsed', 'first-page-drawn'],
        ['page-script', 'engine-loaded', 'worker-ready', 'document-parsed'],
      ];
      for (const chain of chains) {
        for (let i = 1; i < chain.length; i++) {
          assert.ok(once(chain[i]) >= once(chain[i - 1]), `${chain[i]} (${once(chain[i])}) before ${chain[i - 1]} (${once(chain[i - 1])})`);
        }
      }

      const handed = Date.now();
      const second = startApp(box, [ofdPath], { LUMVO_TRACE_STARTUP: '1' });
      assert.equal((await second.exited).code, 0);
      await waitFor(() => timesOf(app, 'first-page-drawn').length === 2, 'the handed document drawn', 180000);
      const [received] = timesOf(app, 'hand-over');
      const parsed = timesOf(app, 'document-parsed')[1];
      const drawn = timesOf(app, 'first-page-drawn')[1];
      assert.ok(received >= handed - 1000 && received <= parsed && parsed <= drawn, `hand-over ${received}, parsed ${parsed}, drawn ${drawn}`);
      assert.equal(timesOf(app, 'engine-loaded').length, 1, 'start-up marks stay once');
    } finally {
      await closeApp(app);
    }
  });
});
