// End-to-end harness for the real program: a private virtual display (Xvfb), a sandbox of
// user folders (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR, TMPDIR), starting
// build/lumvo in it, waiting for what it writes, and driving its window with xdotool.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { connect } from 'node:net';
import { after, before } from 'node:test';
import { join } from 'node:path';
import { buildDir } from './paths.mjs';

export const lumvoExe = join(buildDir, 'lumvo');
export const WINDOW_TITLE = 'Lumvo v1.2.1';

/** Skip reason for node:test when the program or the X tools are missing (false otherwise). */
export function desktopSkip() {
  if (!existsSync(lumvoExe)) return `program not built: ${lumvoExe} (run "make build")`;
  for (const tool of ['Xvfb', 'xdotool', 'import']) {
    if (spawnSync('sh', ['-c', `command -v ${tool}`]).status !== 0) return `${tool} is not installed`;
  }
  return false;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Polls `probe` until it returns a truthy value; throws `what` after `timeoutMs`. */
export async function waitFor(probe, what, timeoutMs = 20000, everyMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(everyMs);
  }
}

/**
 * A virtual display of its own: { display, stop() }. It never resets: by default an X
 * server starts over whenever its last client leaves (an xdotool probe, a closed program),
 * and a program connecting in that moment is refused.
 */
export async function startDisplay({ width = 1920, height = 1080 } = {}) {
  const args = ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset'];
  const proc = spawn('Xvfb', args, {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  let out = '';
  proc.stdio[3].on('data', (d) => { out += d; });
  const number = await waitFor(() => (/\d+\n/.test(out) ? out.trim() : null), 'Xvfb to start', 10000, 20);
  return {
    display: `:${number}`,
    stop: async () => {
      if (proc.exitCode !== null) return;
      const exited = new Promise((r) => proc.once('exit', r));
      proc.kill('SIGTERM');
      await exited;
    },
  };
}

/**
 * For a node:test suite: one virtual display for the whole suite (started before, stopped
 * after) and `sandbox()` for fresh user folders on it, all removed at the end.
 */
export function useDesktop() {
  const desktop = { screen: null, boxes: [] };
  desktop.sandbox = () => {
    const box = makeSandbox(desktop.screen.display);
    desktop.boxes.push(box);
    return box;
  };
  before(async () => { desktop.screen = await startDisplay(); });
  after(async () => {
    await desktop.screen?.stop();
    for (const box of desktop.boxes) box.remove();
  });
  return desktop;
}

/** A fresh set of user folders and the environment that points the program at them. */
export function makeSandbox(display) {
  const root = mkdtempSync(join(tmpdir(), 'lumvo-e2e-'));
  const dirs = { home: 'home', config: 'config', data: 'data', runtime: 'run', tmp: 'tmp' };
  for (const [k, rel] of Object.entries(dirs)) {
    dirs[k] = join(root, rel);
    mkdirSync(dirs[k], { recursive: true });
  }
  chmodSync(dirs.runtime, 0o700);
  const env = {
    PATH: process.env.PATH,
    LANG: 'C.UTF-8',
    DISPLAY: display,
    HOME: dirs.home,
    XDG_CONFIG_HOME: dirs.config,
    XDG_DATA_HOME: dirs.data,
    XDG_RUNTIME_DIR: dirs.runtime,
    TMPDIR: dirs.tmp,
    GDK_BACKEND: 'x11',
    NO_AT_BRIDGE: '1',
    WEBKIT_DISABLE_COMPOSITING_MODE: '1',
  };
  const hostFolder = join(dirs.config, 'Lumvo');
  return {
    root,
    dirs,
    env,
    hostFolder,
    stateFile: join(hostFolder, 'dir-edozev-state.json'),
    windowFile: join(hostFolder, 'window.json'),
    assocFlag: join(hostFolder, 'assoc.flag'),
    assocResult: join(dirs.tmp, 'lumvo-assoc.out'),
    desktopEntry: join(dirs.data, 'applications', 'lumvo.desktop'),
    mimeappsList: join(dirs.config, 'mimeapps.list'),
    mimePackage: join(dirs.data, 'mime', 'packages', 'lumvo-ofd.xml'),
    /** The parsed file, or null while it is missing or half written. */
    readJson(path) {
      try { return JSON.parse(readFileSync(path, 'utf8')); } catch { return null; }
    },
    /** Removes the folders; the web view's helper processes may still be writing for a moment. */
    remove() {
      try {
        rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      } catch (e) {
        console.warn(`could not remove ${root}: ${e.message}`);
      }
    },
  };
}

/** Starts the program (or `exe`); { proc, pid, output(), running(), exited (promise of {code, signal}) }. */
export function startApp(sandbox, args = [], extraEnv = {}, exe = lumvoExe) {
  const proc = spawn(exe, args, { env: { ...sandbox.env, ...extraEnv }, stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  proc.stdout.on('data', (d) => { stdout += d; });
  proc.stderr.on('data', (d) => { stderr += d; });
  const exited = new Promise((resolve) => proc.once('exit', (code, signal) => resolve({ code, signal })));
  return { proc, pid: proc.pid, exited, output: () => ({ stdout, stderr }), running: () => proc.exitCode === null && proc.signalCode === null };
}

/** Runs the program to its end; kills it after `limitMs`. Resolves { code, signal, stdout, stderr, killed }. */
export async function runApp(sandbox, args = [], limitMs = 15000) {
  const app = startApp(sandbox, args);
  let killed = false;
  const timer = setTimeout(() => { killed = true; app.proc.kill('SIGKILL'); }, limitMs);
  const { code, signal } = await app.exited;
  clearTimeout(timer);
  return { code, signal, killed, ...app.output() };
}

/** Closes the window the way a user does (the program saves its geometry) and waits for the end. */
export async function closeApp(app, limitMs = 10000) {
  if (!app.running()) return app.exited;
  app.proc.kill('SIGTERM');
  const timer = setTimeout(() => app.proc.kill('SIGKILL'), limitMs);
  const result = await app.exited;
  clearTimeout(timer);
  return result;
}

function xdotool(sandbox, args) {
  const r = spawnSync('xdotool', args, { env: sandbox.env, encoding: 'utf8' });
  return r.status === 0 ? r.stdout.trim() : null;
}

/**
 * The X window id of the program's visible main window, once it is mapped. With the
 * program's `app` (from startApp), a time-out says whether it still runs and what it printed.
 */
export async function findWindow(sandbox, timeoutMs = 20000, app = undefined) {
  try {
    return await waitFor(() => {
      const ids = xdotool(sandbox, ['search', '--onlyvisible', '--name', `^${WINDOW_TITLE}$`]);
      return ids ? ids.split('\n')[0] : null;
    }, 'the main window', timeoutMs);
  } catch (err) {
    if (!app) throw err;
    const state = app.running() ? 'still running' : `ended (${app.proc.exitCode ?? app.proc.signalCode})`;
    const printed = app.output().stderr.slice(-1500) || '(nothing on standard error)';
    throw new Error(`${err.message}; the program ${state}; it printed:\n${printed}`);
  }
}

/** { x, y, w, h } of a window, from xdotool. */
export function windowGeometry(sandbox, id) {
  const out = xdotool(sandbox, ['getwindowgeometry', '--shell', id]) || '';
  const v = Object.fromEntries(out.split('\n').map((l) => l.split('=')));
  return { x: Number(v.X), y: Number(v.Y), w: Number(v.WIDTH), h: Number(v.HEIGHT) };
}

export function moveWindow(sandbox, id, x, y) { return xdotool(sandbox, ['windowmove', '--sync', id, String(x), String(y)]) !== null; }
export function resizeWindow(sandbox, id, w, h) { return xdotool(sandbox, ['windowsize', '--sync', id, String(w), String(h)]) !== null; }

/** Saves a PNG of the window (or the whole screen without an id); true on success. */
export function screenshot(sandbox, file, id = 'root') {
  const r = spawnSync('import', ['-window', id, file], { env: sandbox.env });
  return r.status === 0 && existsSync(file);
}

/** The state file's `recent` list, or [] while there is none. */
export function recentOf(sandbox) {
  const state = sandbox.readJson(sandbox.stateFile);
  return state && Array.isArray(state.recent) ? state.recent : [];
}

/** For benchmark scripts: runs fn(screen) on a virtual display of its own, or exits when the desktop tools are missing. */
export async function onDisplay(fn) {
  const skip = desktopSkip();
  if (skip) {
    console.error(skip);
    process.exit(1);
  }
  const screen = await startDisplay();
  try {
    return await fn(screen);
  } finally {
    await screen.stop();
  }
}

/**
 * Sends `text` to the running instance's hand-over socket as any client could (one byte
 * every `gapMs` when given); resolves with what came back before it closed ('error' when
 * it could not connect).
 */
export function sendToInstance(sandbox, text, gapMs = 0) {
  return new Promise((resolve) => {
    const socket = connect(join(sandbox.dirs.runtime, 'com.brivan.ofdviewer.sock'));
    let answer = '';
    socket.on('data', (d) => { answer += d; });
    socket.on('error', () => resolve('error'));
    socket.on('close', () => resolve(answer));
    if (!gapMs) {
      socket.end(text);
      return;
    }
    let i = 0;
    const timer = setInterval(() => {
      if (socket.destroyed || i >= text.length) {
        clearInterval(timer);
        socket.end();
        return;
      }
      socket.write(text[i++]);
    }, gapMs);
  });
}
