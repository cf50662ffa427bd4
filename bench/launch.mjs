// Launch to page 1 in the real program under a 1400×900 virtual display: `lumvo DOC` is
// started and timed from its spawn to each start-up mark (the host's traces and the page's
// marks on one timeline, LUMVO_TRACE_STARTUP), and to the moment the screen's middle settles
// on page 1 (the frame buffer read every 100 ms). Then a second document is handed to the
// running window and timed the same way. Again with the thumbnail rail off (what drawing
// thumbnails before the page costs). Beside it, the bare WebKitGTK window
// (bench/bare_webkit_main.cpp) drawing the same page 1 at the same width from a custom
// scheme. Medians of every run.
// Usage: node bench/launch.mjs [runs=5] [only=tracemonkey|invoice|sample]
// LUMVO_EXE=path times another build of the program; LUMVO_EXE=before=path1,after=path2
// times two builds in turn, in columns of their own (the last one is the one the rail-off,
// hand-over and ratio figures are for).
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildDir, corpus, pageDir, repoRoot } from '../tests/support/paths.mjs';
import { closeApp, desktopSkip, makeSandbox, startApp, waitFor } from '../tests/support/desktop.mjs';
import { paperWidth, settledAt, startFramebufferDisplay, watchScreen } from './launch-screen.mjs';

const runs = Number(process.argv[2] || 5);
const only = process.argv[3] || '';
const SCREEN = { width: 1400, height: 900 };
// The middle of the screen: inside page 1 of every document, clear of the rail, the
// toolbar and the busy pill.
const REGION = { x0: 500, y0: 250, x1: 900, y1: 650 };
// Long enough for a machine under load; the settling time after the mark is what the
// screen needs to show a page drawn at the mark.
const WATCH = { everyMs: 100, settleMs: 1000, limitMs: 180000 };
const PROGRAMS = (process.env.LUMVO_EXE || `Lumvo=${join(buildDir, 'lumvo')}`).split(',').map((item, i) => {
  const at = item.indexOf('=');
  return at > 0 ? { name: item.slice(0, at), path: item.slice(at + 1) } : { name: `Lumvo ${i + 1}`, path: item };
});
const MAIN = PROGRAMS.at(-1);
const STEPS = ['window-shown', 'view-created', 'page-committed', 'page-script', 'first-command', 'bytes-arrived', 'engine-loaded', 'worker-ready',
  'document-parsed', 'first-page-drawn', 'first-thumbnail-drawn'];

const median = (xs) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!s.length) return NaN;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (ms) => (Number.isFinite(ms) ? `${(ms / 1000).toFixed(2)} s` : '–');

/** Every trace line as [name, ms], in order. */
function traceLines(stderr) {
  return [...stderr.matchAll(/^lumvo-trace (\S+) (\d+)$/gm)].map((m) => [m[1], Number(m[2])]);
}

function firstOf(lines, name, after = 0) {
  const line = lines.find(([n, t]) => n === name && t >= after);
  return line ? line[1] : null;
}

function documents() {
  const pdf = corpus('pdf');
  const ofd = corpus('ofd');
  const sample = join(buildDir, 'sample', 'lumvo-sample.ofd');
  const list = [
    { id: 'tracemonkey', label: 'tracemonkey.pdf', path: pdf && join(pdf, 'tracemonkey.pdf'), kind: 'pdf', target: 2000 },
    { id: 'invoice', label: '发票示例.ofd (sample invoice)', path: ofd && join(ofd, '发票示例.ofd'), kind: 'ofd', target: 1500 },
    { id: 'sample', label: 'lumvo-sample.ofd (generated)', path: sample, kind: 'ofd', target: 1500 },
  ];
  for (const d of list) if (!d.path || !existsSync(d.path)) console.log(`skipped: ${d.label} not found (${d.path || 'no corpus'})`);
  return list.filter((d) => d.path && existsSync(d.path));
}

/** Whether the trace `name` has come on `app`'s standard error at or after `after`. */
function traceSeen(app, name, after = 0) {
  return () => firstOf(traceLines(app.output().stderr), name, after) !== null;
}

/** One launch of the program with `doc`, then `next` handed to it. */
async function launchOnce(screen, box, doc, next, program = MAIN.path) {
  const t0 = Date.now();
  const app = startApp(box, [doc.path], { LUMVO_TRACE_STARTUP: '1' }, program);
  try {
    const seen = await watchScreen(screen, REGION, t0, traceSeen(app, 'first-page-drawn'), WATCH);
    const lines = traceLines(app.output().stderr);
    const row = { visible: settledAt(seen.samples), width: paperWidth(seen.frame, 700, REGION.y0, REGION.y1) };
    for (const step of ['process', ...STEPS]) {
      const t = firstOf(lines, step);
      row[step] = t === null ? NaN : t - t0;
    }
    if (!next) return row;
    const h0 = Date.now();
    const second = startApp(box, [next.path], { LUMVO_TRACE_STARTUP: '1' }, program);
    const handed = await watchScreen(screen, REGION, h0, traceSeen(app, 'first-page-drawn', h0), WATCH);
    await second.exited;
    const after = traceLines(app.output().stderr);
    const received = firstOf(after, 'hand-over', h0);
    const drawn = firstOf(after, 'first-page-drawn', h0);
    row.handOver = {
      received: received === null ? NaN : received - h0,
      parsed: (firstOf(after, 'document-parsed', h0) ?? NaN) - h0,
      drawn: drawn === null ? NaN : drawn - h0,
      visible: settledAt(handed.samples),
    };
    return row;
  } finally {
    await closeApp(app);
  }
}

/** One start of the bare window drawing page 1 of `doc` `width` pixels wide. */
async function bareOnce(screen, box, doc, width) {
  const folder = mkdtempSync(join(tmpdir(), 'lumvo-bare-'));
  for (const name of ['index.html', 'bare.js']) symlinkSync(join(repoRoot, 'bench', 'bare-page', name), join(folder, name));
  // the engine's files as the program has them
  symlinkSync(join(pageDir, 'vendor'), join(folder, 'vendor'));
  symlinkSync(join(pageDir, 'js'), join(folder, 'js'));
  symlinkSync(doc.path, join(folder, `doc.${doc.kind}`));
  const page = `index.html?kind=${doc.kind}&doc=doc.${doc.kind}&width=${width}`;
  const t0 = Date.now();
  const app = startApp(box, [folder, page], {}, join(buildDir, 'bare_webkit'));
  try {
    const seen = await watchScreen(screen, REGION, t0, traceSeen(app, 'first-page-drawn'), WATCH);
    const lines = traceLines(app.output().stderr);
    const row = { visible: settledAt(seen.samples) };
    for (const step of ['process', ...STEPS]) {
      const t = firstOf(lines, step);
      row[step] = t === null ? NaN : t - t0;
    }
    return row;
  } finally {
    await closeApp(app);
    rmSync(folder, { recursive: true, force: true });
  }
}

function printDocument(doc, byProgram, railOff, bare, width) {
  const m = (rows, key) => median(rows.map((r) => r[key]));
  const columns = [...byProgram.values(), railOff, bare];
  const ours = byProgram.get(MAIN);
  console.log(`\n${doc.label}: launch → page 1, median of ${ours.length} runs, page ${width} px wide`);
  console.log(`| from spawn to | ${PROGRAMS.map((p) => p.name).join(' | ')} | ${MAIN.name}, rail off | bare WebKitGTK window |`);
  console.log(`|---|${columns.map(() => '---|').join('')}`);
  for (const step of ['process', ...STEPS]) console.log(`| ${step} | ${columns.map((rows) => fmt(m(rows, step))).join(' | ')} |`);
  const visible = m(ours, 'visible');
  const bareVisible = m(bare, 'visible');
  console.log(`| page 1 on screen (frame buffer) | ${columns.map((rows) => fmt(m(rows, 'visible'))).join(' | ')} |`);
  const drawn = m(ours, 'first-page-drawn');
  const bareDrawn = m(bare, 'first-page-drawn');
  console.log(`target ≤ ${fmt(doc.target)}; Lumvo / bare: ${(drawn / bareDrawn).toFixed(2)}× by the marks, ${(visible / bareVisible).toFixed(2)}× on screen (target ≤ 1.30×)`);
  return { label: doc.label, drawn, visible, ratio: drawn / bareDrawn };
}

function printHandOvers(rows) {
  console.log('\nA second document handed to the running window (a later `lumvo DOC`), from that launch\'s spawn');
  console.log('| handed document | hand-over received | parsed | page 1 drawn | page 1 on screen | target |');
  console.log('|---|---|---|---|---|---|');
  for (const [label, list] of rows) {
    const m = (key) => median(list.map((h) => h[key]));
    console.log(`| ${label} | ${fmt(m('received'))} | ${fmt(m('parsed'))} | ${fmt(m('drawn'))} | ${fmt(m('visible'))} | 1.00 s after the hand-over |`);
  }
}

async function main() {
  const skip = desktopSkip();
  if (skip) {
    console.error(skip);
    process.exit(1);
  }
  const build = spawnSync('cmake', ['--build', buildDir, '--target', 'bare_webkit'], { cwd: repoRoot, stdio: 'ignore' });
  for (const p of PROGRAMS) if (!existsSync(p.path)) throw new Error(`no program at ${p.path}`);
  if (build.status !== 0) throw new Error('could not build bare_webkit');
  const all = documents();
  const docs = all.filter((d) => !only || d.id === only);
  const screen = await startFramebufferDisplay(SCREEN.width, SCREEN.height);
  const handOvers = new Map();
  try {
    for (const doc of docs) {
      const next = all[(all.indexOf(doc) + 1) % all.length];
      // One user's folders for every launch of a document, after one launch not counted:
      // what an everyday start finds (the web view's own files, the saved window).
      const box = makeSandbox(screen.display);
      const railOffBox = makeSandbox(screen.display);
      mkdirSync(dirname(railOffBox.stateFile), { recursive: true });
      writeFileSync(railOffBox.stateFile, JSON.stringify({ recent: [], spread: false, theme: 'system', railOn: false }));
      try {
        const warm = await launchOnce(screen, box, doc, null);
        const width = warm.width || 800;
        const byProgram = new Map(PROGRAMS.map((p) => [p, []]));
        const railOff = [];
        const bare = [];
        for (const p of PROGRAMS.slice(0, -1)) await launchOnce(screen, box, doc, null, p.path);
        await launchOnce(screen, railOffBox, doc, null);
        await bareOnce(screen, box, doc, width);
        for (let i = 0; i < runs; i++) {
          // One of each in turn, so all see the same load on a shared machine; the order turns
          // each round, since a launch right after another runs slower than one after the bare window.
          const order = PROGRAMS.map((_, k) => PROGRAMS[(k + i) % PROGRAMS.length]);
          for (const p of order) byProgram.get(p).push(await launchOnce(screen, box, doc, p === MAIN && next !== doc ? next : null, p.path));
          railOff.push(await launchOnce(screen, railOffBox, doc, null));
          bare.push(await bareOnce(screen, box, doc, width));
        }
        printDocument(doc, byProgram, railOff, bare, width);
        if (next !== doc) handOvers.set(next.label, byProgram.get(MAIN).map((r) => r.handOver));
      } finally {
        box.remove();
        railOffBox.remove();
      }
    }
    if (handOvers.size) printHandOvers(handOvers);
  } finally {
    await screen.stop();
  }
}

await main();
