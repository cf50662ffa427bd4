// The real program under a virtual display, started with a corpus OFD: the window shows the
// document (the page area of a screenshot holds a white page with ink on it) and the state
// file's recent list holds the path.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { corpus, corpusSkip } from '../support/paths.mjs';
import { readPpm } from '../support/ppm.mjs';
import { closeApp, desktopSkip, findWindow, makeSandbox, recentOf, screenshot, startApp, startDisplay, waitFor } from '../support/desktop.mjs';

/**
 * Looks at the part of the window below the toolbar and tabs and right of the rail: the box of
 * near-white pixels (the paper) as a share of the area's width, and the share of dark pixels
 * inside it (the ink). A page fitted to the width spans most of the area; the empty card does not.
 */
export function pageAreaFacts({ w, h, rgb }, { left = 180, top = 100, bottom = 30 } = {}) {
  let x0 = w, y0 = h, x1 = -1, y1 = -1;
  const lum = (x, y) => {
    const i = (y * w + x) * 3;
    return 0.299 * rgb[i] + 0.587 * rgb[i + 1] + 0.114 * rgb[i + 2];
  };
  for (let y = top; y < h - bottom; y++) {
    for (let x = left; x < w; x++) {
      if (lum(x, y) > 245) {
        x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
      }
    }
  }
  if (x1 < 0) return { paperWidth: 0, ink: 0 };
  let ink = 0;
  for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) if (lum(x, y) < 160) ink++;
  const area = (x1 - x0 + 1) * (y1 - y0 + 1);
  return { paperWidth: (x1 - x0 + 1) / (w - left), ink: ink / area };
}

const docName = '发票示例.ofd';
const skip = desktopSkip() || corpusSkip('ofd');

describe('the viewer in the real program', { skip }, () => {
  let screen;
  let box;
  before(async () => {
    screen = await startDisplay();
    box = makeSandbox(screen.display);
  });
  after(async () => {
    await screen?.stop();
    box?.remove();
  });

  test('started with a corpus OFD, the window shows the document and remembers the path', async () => {
    const path = join(box.dirs.tmp, docName);
    copyFileSync(join(corpus('ofd'), docName), path);
    const app = startApp(box, [path]);
    try {
      const id = await findWindow(box, undefined, app);
      await waitFor(() => recentOf(box).includes(path), `${path} in the recent list`, 30000);
      assert.equal(recentOf(box)[0], path);
      const shot = join(box.dirs.tmp, 'window.ppm');
      const facts = await waitFor(() => {
        if (!screenshot(box, shot, id)) return null;
        const f = pageAreaFacts(readPpm(readFileSync(shot)));
        return f.paperWidth > 0.7 && f.ink > 0.002 ? f : null;
      }, 'a drawn page in the window', 30000, 500);
      assert.ok(facts.paperWidth > 0.7, `paper spans ${facts.paperWidth}`);
      assert.ok(facts.ink > 0.002, `ink covers ${facts.ink}`);
    } finally {
      await closeApp(app);
    }
  });
});
