// The installed package as a desktop session sees it: which program opens .ofd files for a
// fresh user, how the user's own switch (lumvo --assoc) takes precedence, and a double-click on
// an .ofd file (what a file manager does: `gio open`) opening it in Lumvo.
// Needs the package installed: run by scripts/check-package.sh between install and removal.
import { after, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, readlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeSandbox, recentOf, startDisplay, waitFor } from '../support/desktop.mjs';
import { contentType, gioHandlers, installedSkip, run, userEnv, version, xdgDefault } from '../support/package.mjs';
import { ofdFixture } from '../support/ofd-fixture.mjs';

const LUMVO = '/usr/bin/lumvo';
const ENTRY = 'lumvo.desktop';
const boxes = [];
const sandbox = (display) => {
  const box = makeSandbox(display);
  boxes.push(box);
  return box;
};
after(() => boxes.forEach((b) => b.remove()));

/** Who opens application/ofd for the sandbox's user, asked the ways desktops ask. */
function ofdHandlers(box) {
  const env = userEnv(box);
  const gio = gioHandlers(env, 'application/ofd');
  return { xdg: xdgDefault(env, 'application/ofd'), gio: gio.default, registered: gio.registered };
}

describe('the installed package', { skip: installedSkip() }, () => {
  test('lumvo --version prints the package version', (t) => {
    // A program from before --version would open its window instead: skip rather than hang.
    if (!readFileSync(LUMVO).includes('--version')) return t.skip('this program has no --version yet');
    const r = run(LUMVO, ['--version'], userEnv(sandbox(undefined)), 10000);
    assert.equal(r.status, 0, r.stderr);
    assert.ok(r.stdout.includes(version), r.stdout);
  });

  test('a fresh user gets Lumvo for .ofd files, by name and by content, and is offered it for PDF', () => {
    const box = sandbox(undefined);
    assert.deepEqual(ofdHandlers(box), { xdg: ENTRY, gio: ENTRY, registered: [ENTRY] });
    assert.ok(gioHandlers(userEnv(box), 'application/pdf').registered.includes(ENTRY));
    const named = join(box.dirs.home, '发票 2024.ofd');
    const unnamed = join(box.dirs.home, 'invoice');
    writeFileSync(named, ofdFixture());
    writeFileSync(unnamed, ofdFixture());
    assert.deepEqual([contentType(userEnv(box), named), contentType(userEnv(box), unnamed)], ['application/ofd', 'application/ofd']);
    // xdg-open's own type lookup inside a GNOME session goes through GIO as well.
    const gnome = userEnv(box, { XDG_CURRENT_DESKTOP: 'GNOME' });
    assert.equal(run('xdg-mime', ['query', 'filetype', named], gnome).stdout, 'application/ofd');
  });

  test("the user's switch takes precedence, and switching off falls back to the system's registration", () => {
    const box = sandbox(undefined);
    const assoc = (arg) => run(LUMVO, [arg], userEnv(box));
    assert.equal(assoc('--assoc=on').stdout, '已关联 .ofd 文件');
    const userEntry = readFileSync(box.desktopEntry, 'utf8');
    assert.match(userEntry, /^Exec="\/usr\/bin\/lumvo" %f$/m);
    // The user's entry has the system entry's name, so it stands in its place: one Lumvo, not
    // two, still offered for PDF.
    assert.deepEqual(ofdHandlers(box), { xdg: ENTRY, gio: ENTRY, registered: [ENTRY] });
    assert.match(userEntry, /^MimeType=application\/ofd;application\/pdf;$/m);
    assert.ok(gioHandlers(userEnv(box), 'application/pdf').registered.includes(ENTRY));
    const unnamed = join(box.dirs.home, 'invoice');
    writeFileSync(unnamed, ofdFixture());
    assert.equal(contentType(userEnv(box), unnamed), 'application/ofd', "the user's MIME package keeps the system's content rule");

    assert.equal(assoc('--assoc=off').stdout, '已取消 .ofd 关联');
    assert.equal(assoc('--assoc').stdout, 'off');
    assert.ok(!existsSync(box.desktopEntry));
    assert.deepEqual(ofdHandlers(box), { xdg: ENTRY, gio: ENTRY, registered: [ENTRY] });
  });

  test("a user's choice of another program stays until the user switches Lumvo on", () => {
    const box = sandbox(undefined);
    const apps = join(box.dirs.data, 'applications');
    mkdirSync(apps, { recursive: true });
    writeFileSync(join(apps, 'other-reader.desktop'), '[Desktop Entry]\nType=Application\nName=Other\nExec=true %f\nMimeType=application/ofd;\n');
    writeFileSync(box.mimeappsList, '[Default Applications]\napplication/ofd=other-reader.desktop\n');
    assert.equal(ofdHandlers(box).xdg, 'other-reader.desktop');
    assert.equal(ofdHandlers(box).gio, 'other-reader.desktop');

    assert.equal(run(LUMVO, ['--assoc=on'], userEnv(box)).status, 0);
    assert.equal(ofdHandlers(box).xdg, ENTRY);
    assert.equal(ofdHandlers(box).gio, ENTRY);
  });

  for (const [when, args] of [['as installed', []], ["after the user's switch", ['--assoc=on']]]) {
    test(`double-clicking an .ofd file opens it in Lumvo (${when})`, async (t) => {
      const screen = await startDisplay();
      const box = sandbox(screen.display);
      const doc = join(box.dirs.home, '合同 第1版.ofd');
      try {
        if (args.length) assert.equal(run(LUMVO, args, userEnv(box)).status, 0);
        writeFileSync(doc, ofdFixture());
        const start = Date.now();
        // As a file manager does it: the program started must not hold on to our output.
        const open = spawnSync('gio', ['open', doc], { env: box.env, stdio: 'ignore', timeout: 30000 });
        assert.equal(open.status, 0);
        await waitFor(() => recentOf(box).includes(doc), 'the document in the recent list', 60000);
        assert.ok(lumvoWithArgument(doc), 'the document was given to /usr/bin/lumvo');
        t.diagnostic(`the document was open ${Date.now() - start} ms after the double-click`);
      } finally {
        const pid = lumvoWithArgument(doc);
        if (pid) {
          process.kill(pid, 'SIGTERM');
          await waitFor(() => hasEnded(pid), 'Lumvo to end', 15000);
        }
        await screen.stop();
      }
    });
  }
});

/** The pid of the /usr/bin/lumvo process started with `arg`, or null. */
function lumvoWithArgument(arg) {
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const argv = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
      if (readlinkSync(`/proc/${pid}/exe`) === LUMVO && argv.includes(arg)) return Number(pid);
    } catch {
      // the process ended meanwhile
    }
  }
  return null;
}

/** True once the process is gone, or ended and not yet reaped. */
function hasEnded(pid) {
  try {
    return /^State:\s+Z/m.test(readFileSync(`/proc/${pid}/status`, 'utf8'));
  } catch {
    return true;
  }
}
