// Runs the viewer on a virtual display with its own user folders, waits until the page has
// opened the document, saves a screenshot of the window, prints where, and closes it.
// Usage: run-headless.mjs <document> <screenshot.png>
import { spawnSync } from 'node:child_process';
import { existsSync, rmSync } from 'node:fs';
import { resolve } from 'node:path';
import {
  closeApp, desktopSkip, findWindow, makeSandbox, recentOf, screenshot, startApp, startDisplay, waitFor,
} from '../tests/support/desktop.mjs';

const [doc, out] = process.argv.slice(2).map((p) => resolve(p));
const missing = desktopSkip() || (!existsSync(doc) && `document not found: ${doc}`);
if (missing) {
  console.error(missing);
  process.exit(1);
}

const screen = await startDisplay();
const box = makeSandbox(screen.display);
const app = startApp(box, [doc]);
let status = 0;

/** Mean brightness (0-1) of the middle of the window: about 1 once a page covers it. */
function middleBrightness(id) {
  if (!screenshot(box, out, id)) return 0;
  const r = spawnSync('convert', [out, '-gravity', 'center', '-crop', '30%x30%+0+0', '+repage', '-colorspace', 'Gray', '-format', '%[fx:mean]', 'info:'], { encoding: 'utf8' });
  return Number(r.stdout) || 0;
}
try {
  const id = await findWindow(box, 30000);
  await waitFor(() => recentOf(box).includes(doc), 'the page to open the document', 60000);
  // The path is remembered before the document is parsed: wait for the paper in the middle.
  await waitFor(() => middleBrightness(id) > 0.7, 'the first page to be drawn', 60000, 500);
  await new Promise((r) => setTimeout(r, 1500)); // let the thumbnails draw too
  rmSync(out, { force: true });
  if (!screenshot(box, out, id)) throw new Error('the screenshot could not be taken');
  console.log(`Lumvo ran on a virtual display and opened ${doc}`);
  console.log(`Screenshot of its window: ${out}`);
} catch (e) {
  console.error(`make run failed: ${e.message}`);
  console.error(app.output().stderr);
  status = 1;
} finally {
  await closeApp(app);
  await screen.stop();
  box.remove();
}
process.exit(status);
