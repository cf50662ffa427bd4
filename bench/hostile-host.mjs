// Hostile input from outside the page against the real program under a virtual display:
// malformed and slow hand-overs on its socket, documents that are a FIFO or a link to a
// device, an instance that does not answer, and a window.json with absurd sizes. Prints one
// table: each case, how long until it was answered (the later launch that followed it ended,
// having handed its document over), when that document was open in the window, what happened, the web process's peak memory, and whether the first
// instance still runs. Targets: every case answered within 5 s (the unanswered launch gives
// up after its own deadline), the renderer under 1 GB, the window responsive throughout.
// Usage: node bench/hostile-host.mjs
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir } from '../tests/support/paths.mjs';
import {
  closeApp, desktopSkip, findWindow, makeSandbox, recentOf, runApp, sendToInstance, startApp, startDisplay, waitFor,
  windowGeometry,
} from '../tests/support/desktop.mjs';

const sample = join(buildDir, 'sample', 'lumvo-sample.ofd');

/** Peak resident memory (MB) of the program's web process, found among its descendants. */
function rendererPeakMb(rootPid) {
  const parent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* ended meanwhile */ }
  }
  const descends = (pid) => { for (let p = pid; p > 1; p = parent.get(p)) if (p === rootPid) return true; return false; };
  let peak = 0;
  for (const pid of parent.keys()) {
    if (pid === rootPid || !descends(pid)) continue;
    try {
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      if (!/^Name:\s*WebKitWebProces/m.test(status)) continue;
      peak = Math.max(peak, Number((status.match(/^VmHWM:\s*(\d+)/m) || [0, 0])[1]) / 1024);
    } catch { /* ended meanwhile */ }
  }
  return peak;
}

/** Hands `doc` over with a later launch and waits until it is open: { ms, openMs } (null: never). */
async function openLater(box, doc) {
  const t0 = Date.now();
  const later = await runApp(box, [doc], 20000);
  const ms = Date.now() - t0;
  if (later.code !== 0) return { ms: null, openMs: null };
  await waitFor(() => recentOf(box).includes(doc), `${doc} open`, 30000, 20);
  return { ms, openMs: Date.now() - t0 };
}

const CASES = [
  ['hand-over {"argv":[],"cwd":5}, then a document', async (box) => {
    const answer = await sendToInstance(box, '{"argv":[],"cwd":5}');
    return { ...(await openLater(box, box.doc)), result: `no answer (${JSON.stringify(answer)}), next document opened` };
  }],
  ['slow client (1 byte / 0.9 s) meanwhile a document', async (box) => {
    const slow = sendToInstance(box, '{"argv":["lumvo","/x.ofd"],"cwd":"/"}', 900);
    const r = await openLater(box, box.doc);
    return { ...r, result: `opened while the slow client sent; slow client got ${JSON.stringify(await slow)}` };
  }],
  ['a link to /dev/zero handed over, then a document', async (box) => {
    const zero = join(box.dirs.tmp, 'zero.pdf');
    symlinkSync('/dev/zero', zero);
    await runApp(box, [zero], 20000);
    return { ...(await openLater(box, box.doc)), result: 'refused, next document opened' };
  }],
  ['a FIFO handed over, then a document', async (box) => {
    const fifo = join(box.dirs.tmp, 'pipe.ofd');
    spawnSync('mkfifo', [fifo]);
    await runApp(box, [fifo], 20000);
    return { ...(await openLater(box, box.doc)), result: 'refused, next document opened' };
  }],
  ['second launch while the first is stopped', async (box, app) => {
    process.kill(app.pid, 'SIGSTOP');
    const t0 = Date.now();
    const later = await runApp(box, [box.doc], 30000);
    const ms = Date.now() - t0;
    process.kill(app.pid, 'SIGCONT');
    return { ms, result: `exit ${later.code}: ${later.stderr.trim().split('\n').pop().slice(0, 40)}…` };
  }],
];

async function main() {
  const skip = desktopSkip() || (!existsSync(sample) && `sample document not built: ${sample}`);
  if (skip) { console.log(`skipped: ${skip}`); return; }
  const screen = await startDisplay();
  const rows = [];
  try {
    for (const [name, run] of CASES) {
      const box = makeSandbox(screen.display);
      box.doc = join(box.dirs.tmp, 'good.ofd');
      copyFileSync(sample, box.doc);
      const app = startApp(box);
      try {
        await findWindow(box, 30000, app);
        const r = await run(box, app);
        rows.push({ name, ...r, peak: rendererPeakMb(app.pid), alive: app.running() });
      } finally {
        await closeApp(app);
        box.remove();
      }
    }
    const box = makeSandbox(screen.display);
    mkdirSync(box.hostFolder, { recursive: true });
    writeFileSync(box.windowFile, '{"x":10,"y":10,"w":2147483647,"h":2147483647,"maximized":false,"scale":1}');
    const t0 = Date.now();
    const app = startApp(box);
    try {
      const id = await findWindow(box, 30000, app);
      const g = windowGeometry(box, id);
      rows.push({ name: 'window.json of 2147483647 × 2147483647', ms: Date.now() - t0, result: `window ${g.w}×${g.h} on 1920×1080`, peak: rendererPeakMb(app.pid), alive: app.running() });
    } finally {
      await closeApp(app);
      box.remove();
    }
  } finally {
    await screen.stop();
  }
  const secs = (ms) => (ms == null ? '–' : `${(ms / 1000).toFixed(2)} s`);
  console.log('| case | answered in | document open after | what happened | web process peak | first instance runs |');
  console.log('|---|---|---|---|---|---|');
  for (const r of rows) {
    console.log(`| ${r.name} | ${secs(r.ms)} | ${secs(r.openMs)} | ${r.result} | ${r.peak ? `${r.peak.toFixed(0)} MB` : '–'} | ${r.alive ? 'yes' : 'NO'} |`);
  }
}

await main();
