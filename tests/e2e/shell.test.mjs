// The viewer shell in the real program under a virtual display: a later launch's document
// arrives in a new tab, the settings panel's association switch writes and removes the
// desktop files, and a theme picked in settings holds after a restart from the first frame.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildDir } from '../support/paths.mjs';
import { openBrowser } from '../support/browser.mjs';
import {
  closeApp, desktopSkip, findWindow, makeSandbox, recentOf, runApp, startApp, startDisplay, waitFor, windowGeometry,
} from '../support/desktop.mjs';
import { userAt } from './user-journey-driver.mjs';

const sample = join(buildDir, 'sample', 'lumvo-sample.ofd');
const skip = desktopSkip() || (!existsSync(sample) && `sample document not built: ${sample}`);

const DARK_BG = [15, 17, 21];
const LIGHT_BG = [233, 235, 238];

/** Where the controls and regions stand in a window of this size, measured on the same page in Chromium. */
async function measureLayout({ w, h }) {
  const ctx = await openBrowser();
  try {
    await ctx.page.setViewportSize({ width: w, height: h });
    await ctx.page.goto(ctx.url('/ui/index.html'));
    await ctx.page.waitForFunction(() => !!window.__lumvo);
    return await ctx.page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      document.getElementById('tabs').style.display = 'flex';
      const tabs = box('tabs');
      window.__lumvo.settings.open();
      return {
        btnOpen: box('btnOpen'), btnSettings: box('btnSettings'), btnSetClose: box('btnSetClose'), swAssoc: box('swAssoc'), tabs,
        dark: document.querySelector('#segTheme [data-theme-val="dark"]').getBoundingClientRect().toJSON(),
        light: document.querySelector('#segTheme [data-theme-val="light"]').getBoundingClientRect().toJSON(),
      };
    });
  } finally {
    await ctx.close();
  }
}

const centre = (b) => [Math.round(b.x + b.width / 2), Math.round(b.y + b.height / 2)];

/** Whether the page has drawn its toolbar: the accent of the open button, just inside its left edge. */
function toolbarDrawn(hands, layout) {
  const c = hands.look()?.at([Math.round(layout.btnOpen.x + 4), Math.round(layout.btnOpen.y + layout.btnOpen.height / 2)]);
  return !!c && c[2] > c[0] + 120;
}

/** The sum of a region's pixels in one look of the window (null when it cannot be read). */
function regionSum(hands, b) {
  const shot = hands.look();
  if (!shot) return null;
  let sum = 0;
  for (let y = Math.round(b.y); y < b.y + b.height; y++) for (let x = Math.round(b.x); x < b.x + b.width; x++) sum += shot.at([x, y]).reduce((a, v) => a + v, 0);
  return sum;
}

/** Waits until a region has changed from `before` and then looks the same twice in a row. */
async function waitRegionSettled(hands, b, before, what) {
  let last = null;
  await waitFor(() => {
    const now = regionSum(hands, b);
    const settled = now !== null && now !== before && now === last;
    last = now;
    return settled;
  }, what, 10000, 150);
}

/** The user's pointer and eyes on one window. */
function handsOn(box, windowId) {
  const user = userAt(box);
  return {
    click: (point) => user.click(windowId, point),
    keys: (...combos) => user.keys(windowId, ...combos),
    /** The window's pixels: { w, h, at([x, y]) → [r, g, b] }, or null when the window cannot be read. */
    look() {
      const dir = mkdtempSync(join(tmpdir(), 'lumvo-look-'));
      try {
        const file = join(dir, 'w.ppm');
        const r = spawnSync('import', ['-window', windowId, '-depth', '8', `ppm:${file}`], { env: box.env });
        return r.status === 0 ? readPpm(readFileSync(file)) : null;
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    },
  };
}

/** A binary 8-bit PPM as { w, h, at([x, y]) }. */
function readPpm(bytes) {
  const head = bytes.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  if (!head) throw new Error('not a binary PPM');
  const [, w, h] = head.map(Number);
  const data = bytes.subarray(head[0].length);
  return { w, h, at: ([x, y]) => { const i = (y * w + x) * 3; return [data[i], data[i + 1], data[i + 2]]; } };
}

const near = (a, b, tol = 3) => a.every((v, i) => Math.abs(v - b[i]) <= tol);

/** The tabs in the strip's middle row: runs of pixels that differ from the strip's own background. */
function tabRuns(shot, strip) {
  const y = Math.round(strip.y + strip.height / 2);
  const bg = shot.at([Math.round(strip.x) + 3, y]);
  const runs = [];
  let start = -1;
  for (let x = Math.round(strip.x); x <= Math.round(strip.x + strip.width); x++) {
    const inTab = x < strip.x + strip.width && !near(shot.at([x, y]), bg, 4);
    if (inTab && start < 0) start = x;
    if (!inTab && start >= 0) {
      if (x - start >= 40) runs.push({ start, end: x, colour: shot.at([start + 4, Math.round(strip.y + 8)]) });
      start = -1;
    }
  }
  return runs;
}

describe('the viewer shell in the real program', { skip }, () => {
  let screen;
  const boxes = [];
  const sandbox = () => {
    const b = makeSandbox(screen.display);
    boxes.push(b);
    return b;
  };
  before(async () => { screen = await startDisplay(); });
  after(async () => {
    await screen?.stop();
    for (const b of boxes) b.remove();
  });

  async function launch(box, args = []) {
    const app = startApp(box, args);
    const id = await findWindow(box, undefined, app);
    const layout = await measureLayout(windowGeometry(box, id));
    return { app, id, layout, hands: handsOn(box, id) };
  }

  test('a later launch opens its document in a new tab of the running window', async () => {
    const box = sandbox();
    const first = join(box.dirs.tmp, 'first.ofd');
    const second = join(box.dirs.tmp, 'second.ofd');
    copyFileSync(sample, first);
    copyFileSync(sample, second);
    const { app, layout, hands } = await launch(box, [first]);
    try {
      await waitFor(() => recentOf(box).includes(first), 'the first document', 30000);
      const one = await waitFor(() => { const r = tabRuns(hands.look(), layout.tabs); return r.length === 1 ? r : null; }, 'one tab', 20000, 250);
      const later = await runApp(box, [second], 5000);
      assert.equal(later.code, 0, later.stderr);
      await waitFor(() => recentOf(box)[0] === second, 'the second document', 30000);
      const two = await waitFor(() => { const r = tabRuns(hands.look(), layout.tabs); return r.length === 2 ? r : null; }, 'two tabs', 20000, 250);
      assert.ok(two[0].start <= one[0].start + 2, 'the first tab stays first');
      assert.ok(near(two[1].colour, one[0].colour, 6), 'the new tab is the active one');
      assert.ok(!near(two[0].colour, two[1].colour, 2), 'the first tab is no longer active');
      // the keys as GTK delivers them (Shift+Tab arrives as ISO_Left_Tab), to the page once clicked
      await hands.click([Math.round(layout.tabs.x + layout.tabs.width - 30), Math.round(layout.tabs.y + layout.tabs.height + 40)]);
      const activeIs = (k) => {
        const r = tabRuns(hands.look(), layout.tabs);
        return r.length === 2 && near(r[k].colour, one[0].colour, 6) && !near(r[1 - k].colour, one[0].colour, 2);
      };
      for (const [combo, k] of [['ctrl+Tab', 0], ['ctrl+Tab', 1], ['ctrl+shift+Tab', 0], ['ctrl+ISO_Left_Tab', 1]]) {
        await hands.keys(combo);
        await waitFor(() => activeIs(k), `tab ${k + 1} active after ${combo}`, 10000, 200);
      }
      assert.ok(app.running());
    } finally {
      await closeApp(app);
    }
  });

  test('the association switch in settings writes the desktop files and removes them again', async () => {
    const box = sandbox();
    const entry = join(box.dirs.data, 'applications', 'lumvo.desktop');
    const mimeapps = join(box.dirs.config, 'mimeapps.list');
    const marker = join(box.hostFolder, 'assoc.flag');
    const { app, layout, hands } = await launch(box);
    // layouts differ by a few pixels between browsers: look at the switch with a margin
    const sw = layout.swAssoc;
    const accentPixels = () => {
      const shot = hands.look();
      let n = 0;
      for (let y = Math.round(sw.y) - 12; y < sw.y + sw.height + 12; y++) {
        for (let x = Math.round(sw.x) - 6; x < sw.x + sw.width + 6; x++) {
          const [r, , b] = shot.at([x, y]);
          if (b > r + 120) n++;
        }
      }
      return n;
    };
    try {
      await waitFor(() => toolbarDrawn(hands, layout), 'the page drawn', 30000, 200);
      const panelArea = { x: layout.swAssoc.x - 6, y: layout.swAssoc.y - 12, width: layout.swAssoc.width + 12, height: layout.swAssoc.height + 24 };
      const before = regionSum(hands, panelArea);
      await hands.click(centre(layout.btnSettings));
      await waitRegionSettled(hands, panelArea, before, 'the settings panel shown');
      assert.equal(accentPixels(), 0, 'the switch shows off');
      await hands.click(centre(layout.swAssoc));
      await waitFor(() => existsSync(entry) && existsSync(marker), 'the desktop entry and the marker', 20000, 200);
      assert.match(readFileSync(mimeapps, 'utf8'), /^application\/ofd=lumvo\.desktop$/m);
      assert.match(readFileSync(entry, 'utf8'), /^MimeType=application\/ofd;$/m);
      await waitFor(() => accentPixels() > 150, 'the switch showing on (accent)', 10000, 200);

      await hands.click(centre(layout.swAssoc));
      await waitFor(() => !existsSync(entry) && !existsSync(marker), 'the entry and the marker to go', 20000, 200);
      assert.doesNotMatch(readFileSync(mimeapps, 'utf8'), /lumvo\.desktop/);
      await waitFor(() => accentPixels() === 0, 'the switch showing off again', 10000, 200);
    } finally {
      await closeApp(app);
    }
  });

  test('a theme picked in settings holds after a restart, the window in it from its first frame', async () => {
    const box = sandbox();
    let { app, layout, hands } = await launch(box);
    const probe = [Math.round(layout.tabs.x + layout.tabs.width - 30), Math.round(layout.tabs.y + layout.tabs.height + 40)]; // the stage, beside the empty card
    let pick;
    let want;
    try {
      // pick the theme that the system does not give
      const system = await waitFor(() => {
        const c = hands.look().at(probe);
        return near(c, DARK_BG) ? 'dark' : near(c, LIGHT_BG) ? 'light' : null;
      }, 'the system theme', 20000, 200);
      pick = system === 'dark' ? 'light' : 'dark';
      want = pick === 'dark' ? DARK_BG : LIGHT_BG;
      await waitFor(() => toolbarDrawn(hands, layout), 'the page drawn', 30000, 200);
      await hands.click(centre(layout.btnSettings));
      await hands.click(centre(layout[pick]));
      await waitFor(() => box.readJson(box.stateFile)?.theme === pick, 'the saved choice', 10000, 200);
      await hands.click(centre(layout.btnSetClose));
      assert.ok(near(hands.look().at(probe), want));
    } finally {
      await closeApp(app);
    }

    app = startApp(box);
    try {
      const id = await findWindow(box, 20000, app);
      hands = handsOn(box, id);
      const first = hands.look(); // as early as the window can be read
      assert.ok(first, 'the window could be read');
      const geometry = windowGeometry(box, id);
      const corner = [geometry.w - 30, geometry.h - 40]; // the stage above the status bar
      assert.ok(near(first.at(corner), want), `first frame ${first.at(corner)}, ${pick} wanted`);
      await waitFor(() => toolbarDrawn(hands, layout), 'the page drawn', 30000, 200);
      assert.ok(near(hands.look().at(corner), want), `still ${pick} once the page has drawn`);
    } finally {
      await closeApp(app);
    }
  });
});
