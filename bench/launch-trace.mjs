// The whole start-up timeline of `lumvo DOC`: every trace line the host and the page write
// (LUMVO_TRACE_STARTUP), commands included, in the order they come, as medians of N
// launches in one user's folders (after one launch not counted). Where bench/launch.mjs
// says how long page 1 takes, this says what runs before it.
// Usage: node bench/launch-trace.mjs [runs=3] [document=tracemonkey|invoice|sample|path]
// LUMVO_EXE=path times another build.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { loadavg } from 'node:os';
import { buildDir, corpus } from '../tests/support/paths.mjs';
import { closeApp, desktopSkip, makeSandbox, startApp, startDisplay, waitFor } from '../tests/support/desktop.mjs';

const runs = Number(process.argv[2] || 3);
const which = process.argv[3] || 'tracemonkey';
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

/** The first time of every trace name in one launch, from its spawn, in order. */
async function launchOnce(box, path) {
  const t0 = Date.now();
  const app = startApp(box, [path], { LUMVO_TRACE_STARTUP: '1' }, program);
  try {
    await waitFor(() => /^lumvo-trace first-page-drawn /m.test(app.output().stderr), 'page 1', 120000, 20);
    // What comes right after page 1 (the first thumbnail, the state saved) belongs to the picture.
    await new Promise((r) => setTimeout(r, 1500));
    const firsts = new Map();
    for (const [name, t] of traceLines(app.output().stderr)) if (!firsts.has(name)) firsts.set(name, t - t0);
    return firsts;
  } finally {
    await closeApp(app);
  }
}

async function main() {
  const skip = desktopSkip();
  if (skip) throw new Error(skip);
  const path = DOCUMENTS[which]?.() ?? which;
  if (!path || !existsSync(path)) {
    console.log(`skipped: ${which} not found (${path || 'no corpus'})`);
    return;
  }
  const screen = await startDisplay({ width: 1400, height: 900 });
  const box = makeSandbox(screen.display);
  try {
    await launchOnce(box, path);
    const all = [];
    for (let i = 0; i < runs; i++) all.push(await launchOnce(box, path));
    const names = [...all[0].keys()].filter((n) => all.every((r) => r.has(n)));
    names.sort((a, b) => median(all.map((r) => r.get(a))) - median(all.map((r) => r.get(b))));
    console.log(`${which}: start-up timeline of ${program}, median of ${runs} launches; load average ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
    console.log('| trace | from spawn |');
    console.log('|---|---|');
    for (const n of names) console.log(`| ${n} | ${(median(all.map((r) => r.get(n))) / 1000).toFixed(3)} s |`);
  } finally {
    box.remove();
    await screen.stop();
  }
}

await main();
