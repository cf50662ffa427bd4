// Drives the real program's window as a user does: pointer clicks on its controls, keyboard
// shortcuts, and the native GTK file dialogs (a path typed into the name field, then Enter).
// Where the controls stand is measured on the same page laid out at the window's size in
// Chromium, so the clicks follow the toolbar when it changes.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openBrowser } from '../support/browser.mjs';
import { waitFor } from '../support/desktop.mjs';

export const SAVE_DIALOG_TITLE = '保存文件';
export const OPEN_DIALOG_TITLE = '选择 OFD 或 PDF 文件';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * Centres of the controls in a window of the given size, keyed by name: toolbar buttons by
 * id, menu entries as "export.pagePng" / "rotate.cur", settings theme buttons as "theme.light".
 */
export async function controlCentres({ width = 1240, height = 840 } = {}) {
  const ctx = await openBrowser();
  try {
    await ctx.page.setViewportSize({ width, height });
    await ctx.page.goto(ctx.url('/ui/index.html'));
    await ctx.page.waitForFunction(() => !!window.__lumvo);
    return await ctx.page.evaluate(() => {
      const centre = (e) => {
        const b = e.getBoundingClientRect();
        return [Math.round(b.x + b.width / 2), Math.round(b.y + b.height / 2)];
      };
      const out = {};
      for (const id of ['btnOpen', 'btnExport', 'btnPrint', 'btnRotate', 'btnSide', 'btnSettings', 'btnSignatures']) out[id] = centre(document.getElementById(id));
      for (const [menu, prefix] of [['exportMenu', 'export'], ['rotateMenu', 'rotate'], ['printMenu', 'print']]) {
        const m = document.getElementById(menu);
        m.classList.add('on');
        for (const item of m.querySelectorAll('[data-act]')) out[`${prefix}.${item.dataset.act}`] = centre(item);
        m.classList.remove('on');
      }
      window.__lumvo.settings.open();
      for (const b of document.querySelectorAll('#segTheme [data-theme-val]')) out[`theme.${b.dataset.themeVal}`] = centre(b);
      out.btnSetClose = centre(document.getElementById('btnSetClose'));
      return out;
    });
  } finally {
    await ctx.close();
  }
}

/** The user's hands on one virtual display. */
export function userAt(sandbox) {
  const xdo = (...args) => {
    const r = spawnSync('xdotool', args, { env: sandbox.env, encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`xdotool ${args.join(' ')} failed: ${r.stderr}`);
    return r.stdout.trim();
  };
  const visibleWindow = (title) => {
    const r = spawnSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { env: sandbox.env, encoding: 'utf8' });
    return r.status === 0 ? r.stdout.trim().split('\n')[0] : null;
  };
  return {
    visibleWindow,
    /** A press and release at window position [x, y], slow enough for the web view to see both. */
    async click(windowId, [x, y]) {
      xdo('mousemove', '--window', windowId, String(x), String(y));
      await sleep(200);
      xdo('mousedown', '1');
      await sleep(120);
      xdo('mouseup', '1');
      await sleep(300);
    },
    /** Keys such as "ctrl+o" to the focused window. */
    async keys(windowId, ...combos) {
      xdo('windowfocus', '--sync', windowId);
      for (const c of combos) {
        xdo('key', c);
        await sleep(150);
      }
    },
    /** Waits for the dialog with this title; its window id. */
    waitDialog(title, timeoutMs = 60000) {
      return waitFor(() => visibleWindow(title), `the "${title}" dialog`, timeoutMs, 250);
    },
    /**
     * In the save dialog: puts `folder` in front of the proposed name and presses Enter, so
     * that the file lands in that folder under the name the program proposed.
     */
    async saveInto(folder, timeoutMs = 120000) {
      const id = await this.waitDialog(SAVE_DIALOG_TITLE, timeoutMs);
      xdo('windowfocus', '--sync', id);
      await sleep(400);
      xdo('key', 'Home');
      xdo('type', '--delay', '30', `${folder}/`);
      await sleep(300);
      xdo('key', 'Return');
      await waitFor(() => !visibleWindow(SAVE_DIALOG_TITLE), 'the save dialog to close', 10000, 100);
    },
    /** In the open dialog: Ctrl+L for the location field, the whole path, Enter. */
    async openPath(path) {
      const id = await this.waitDialog(OPEN_DIALOG_TITLE);
      xdo('windowfocus', '--sync', id);
      await sleep(400);
      xdo('key', 'ctrl+l');
      await sleep(300);
      xdo('type', '--delay', '30', path);
      await sleep(500);
      xdo('key', 'Return');
      await waitFor(() => !visibleWindow(OPEN_DIALOG_TITLE), 'the open dialog to close', 10000, 100);
    },
  };
}

/** Waits until the program has written `file` (it writes a temporary file, then renames). */
export function waitWritten(file, timeoutMs = 120000) {
  return waitFor(() => existsSync(file) && statSync(file).size > 0, `${file} to be written`, timeoutMs, 200);
}

/** Width and height of a PNG file, from its header. */
export function pngSize(file) {
  const b = readFileSync(file);
  if (b.toString('latin1', 1, 4) !== 'PNG') throw new Error(`${file} is not a PNG file`);
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
}

/** Mean brightness (0-1) of a region of a window's screenshot, through ImageMagick. */
export function regionBrightness(sandbox, windowId, [x, y, w, h]) {
  const dir = mkdtempSync(join(tmpdir(), 'lumvo-shot-'));
  try {
    const shot = join(dir, 'w.png');
    const taken = spawnSync('import', ['-window', windowId, shot], { env: sandbox.env });
    if (taken.status !== 0) return null;
    const r = spawnSync('convert', [shot, '-crop', `${w}x${h}+${x}+${y}`, '+repage', '-colorspace', 'Gray', '-format', '%[fx:mean]', 'info:'], { encoding: 'utf8' });
    return r.status === 0 ? Number(r.stdout) : null;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** The colour of one pixel of an image file, as [r, g, b] (0-255), through ImageMagick. */
export function pixelAt(file, [x, y]) {
  const r = spawnSync('convert', [file, '-crop', `1x1+${Math.round(x)}+${Math.round(y)}`, '+repage', '-depth', '8', '-colorspace', 'sRGB', 'txt:-'], { encoding: 'utf8' });
  const m = r.stdout.match(/\n0,0:\s*\((\d+),(\d+),(\d+)/);
  if (!m) throw new Error(`no pixel read from ${file}: ${r.stderr || r.stdout}`);
  return m.slice(1, 4).map(Number);
}
