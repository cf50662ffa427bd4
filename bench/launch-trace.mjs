// The whole start-up timeline of `lumvo DOC`: every trace line the host and the page write
// (LUMVO_TRACE_STARTUP), commands included, in the order they come, as medians of N
// launches in one user's folders (after one launch not counted). Where bench/launch.mjs
// says how long page 1 takes, this says what runs before it.
// Usage: node bench/launch-trace.mjs [runs=3] [document=tracemonkey|invoice|sample|path] [handed]
// With `handed` (a document as above), that document is then handed to the running window
// and its own timeline follows, from the hand-over (lines "handed: …").
// LUMVO_EXE=path times another build.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { loadavg } from 'node:os';
import { buildDir, corpus } from '../tests/support/paths.mjs';
import { closeApp, desktopSkip, makeSandbox, startApp, startDisplay, waitFor } from '../tests/support/desktop.mjs';

const runs = Number(process.argv[2] || 3);
const which = process.argv[3] || 'tracemonkey';
const handedOver = process.argv[4] || '';
const program = process.env.LUMVO_EXE || join(buildDir, 'lumvo');
const DOCUMENTS = {
  tracemonkey: () => corpus('pdf') && join(corpus('pdf'), 'tracemonkey.pdf'),
  invoice: () => corpus('ofd') && join(corpus('ofd'), '发票示例.ofd'),
  sample: () => join(buildDir, 'sample', 'lumvo-sample.ofd'),
};

const traceLines = (stderr) => [...stderr.matchAll(/^lumvo-trace (\S+) (\d+)$/gm)].map((m) => [m[1], Number(m[2])]);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const drawnSince = (app, t0) => () => traceLines(app.output().stderr).some(([n, t]) => n === 'first-page-drawn' && t >= t0);

/** The first time of every trace name since `t0` (from `t0`), each name with `prefix`. */
function firstsSince(app, t0, prefix, into) {
  for (const [name, t] of traceLines(app.output().stderr)) {
    if (t >= t0 && !into.has(prefix + name)) into.set(prefix + name, t - t0);
  }
  return into;
}

/** The first time of every trace name in one launch, from its spawn, in order; then those of the hand-over. */
async function launchOnce(box, path, handedPath) {
  const t0 = Date.now();
  const app = startApp(box, [path], { LUMVO_TRACE_STARTUP: '1' }, program);
  try {
    await waitFor(drawnSince(app, t0), 'page 1', 120000, 20);
    // What comes right after page 1 (the first thumbnail, the state saved) belongs to the picture.
    await new Promise((r) => setTimeout(r, 1500));
    const firsts = firstsSince(app, t0, '', new Map());
    if (!handedPath) return firsts;
    const h0 = Date.now();
    const second = startApp(box, [handedPath], { LUMVO_TRACE_STARTUP: '1' }, program);
    await waitFor(drawnSince(app, h0), 'the handed page 1', 120000, 20);
    await second.exited;
    await new Promise((r) => setTimeout(r, 1000));
    return firstsSince(app, h0, 'handed: ', firsts);
  } finally {
    await closeApp(app);
  }
}

async function main() {
  const skip = desktopSkip();
  if (skip) throw new Error(skip);
  const path = DOCUMENTS[which]?.() ?? which;
  const handedPath = handedOver ? DOCUMENTS[handedOver]?.() ?? handedOver : '';
  if (handedPath && !existsSync(handedPath)) {
    console.log(`skipped: ${handedOver} not found`);
    return;
  }
  if (!path || !existsSync(path)) {
    console.log(`skipped: ${which} not found (${path || 'no corpus'})`);
    return;
  }
  const screen = await startDisplay({ width: 1400, height: 900 });
  const box = makeSandbox(screen.display);
  try {
    await launchOnce(box, path);
    const all = [];
    for (let i = 0; i < runs; i++) all.push(await launchOnce(box, path, handedPath));
    const names = [...all[0].keys()].filter((n) => all.every((r) => r.has(n)));
    const handed = (n) => n.startsWith('handed: ');
    names.sort((a, b) => handed(a) - handed(b) || median(all.map((r) => r.get(a))) - median(all.map((r) => r.get(b))));
    console.log(`${which}: start-up timeline of ${program}, median of ${runs} launches; load average ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
    if (handedPath) console.log(`then ${handedOver} handed over: lines "handed: …" are from the hand-over`);
    console.log('| trace | from spawn |');
    console.log('|---|---|');
    for (const n of names) console.log(`| ${n} | ${(median(all.map((r) => r.get(n))) / 1000).toFixed(3)} s |`);
  } finally {
    box.remove();
    await screen.stop();
  }
}

await main();
