// Start-up and transfer benchmark of the real program under a virtual display. Prints two
// tables of medians: process start → window shown → page's first script (and first
// command), beside a bare WebKitGTK window measured the same way, and read_file / save_doc
// of 1, 10 and 50 MB files through the bridge.
// Usage: node bench/startup.mjs [runs=7]
import { spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir, repoRoot } from '../tests/support/paths.mjs';
import { closeApp, makeSandbox, onDisplay, startApp, waitFor } from '../tests/support/desktop.mjs';

const runs = Number(process.argv[2] || 7);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (ms) => `${(ms / 1000).toFixed(3)} s`;

function traces(stderr) {
  const t = {};
  for (const m of stderr.matchAll(/^lumvo-trace (\S+) (\d+)$/gm)) t[m[1]] ??= Number(m[2]);
  return t;
}

async function oneStart(screen, exe) {
  const box = makeSandbox(screen.display);
  const spawnedAt = Date.now();
  const app = startApp(box, [], { LUMVO_TRACE_STARTUP: '1' }, exe);
  try {
    const t = await waitFor(() => {
      const seen = traces(app.output().stderr);
      return seen['window-shown'] && seen['page-script'] && seen['first-command'] ? seen : null;
    }, 'the start-up traces', 30000, 20);
    return {
      shown: t['window-shown'] - spawnedAt,
      script: t['page-script'] - spawnedAt,
      command: t['first-command'] - spawnedAt,
    };
  } finally {
    await closeApp(app);
    box.remove();
  }
}

async function startupTable(screen) {
  const build = spawnSync('cmake', ['--build', buildDir, '--target', 'bare_webkit'], { cwd: repoRoot, stdio: 'ignore' });
  if (build.status !== 0) throw new Error('could not build bare_webkit');
  // One of each in turn, so both see the same load on a shared machine.
  const ours = [];
  const floor = [];
  for (let i = 0; i < runs; i++) {
    ours.push(await oneStart(screen, join(buildDir, 'lumvo')));
    floor.push(await oneStart(screen, join(buildDir, 'bare_webkit')));
  }
  const medians = (rows) => Object.fromEntries(['shown', 'script', 'command'].map((k) => [k, median(rows.map((r) => r[k]))]));
  const lumvo = medians(ours);
  const bare = medians(floor);
  console.log(`\nStart-up, median of ${runs} runs, from process start`);
  console.log('| step | Lumvo | bare WebKitGTK window | target |');
  console.log('|---|---|---|---|');
  console.log(`| window shown | ${fmt(lumvo.shown)} | ${fmt(bare.shown)} | 0.4 s |`);
  console.log(`| page's first script | ${fmt(lumvo.script)} | ${fmt(bare.script)} | 0.9 s |`);
  console.log(`| page's first command | ${fmt(lumvo.command)} | | |`);
}

async function transferRuns(screen) {
  const build = spawnSync('cmake', ['--build', buildDir, '--target', 'lumvo_bench'], { cwd: repoRoot, stdio: 'inherit' });
  if (build.status !== 0) throw new Error('could not build lumvo_bench');
  const box = makeSandbox(screen.display);
  const repeat = 3;
  const sizes = [1, 10, 50];
  const files = sizes.map((mb) => {
    const path = join(box.dirs.tmp, `input-${mb}mb.ofd`);
    writeFileSync(path, randomBytes(mb * 1024 * 1024));
    return { path, saveAs: `output-${mb}mb.bin` };
  });
  const plan = join(box.dirs.tmp, 'plan.json');
  writeFileSync(plan, JSON.stringify({ repeat, files }));
  const exe = join(buildDir, 'lumvo_bench');
  const { spawn } = await import('node:child_process');
  const proc = spawn(exe, [], {
    env: { ...box.env, LUMVO_BENCH_PLAN: plan, LUMVO_BENCH_SAVE_DIR: box.dirs.tmp },
    stdio: 'ignore',
  });
  try {
    const result = await waitFor(() => {
      const s = box.readJson(box.stateFile);
      return s && s.done ? s : null;
    }, 'the transfer results', 600000, 200);
    if (result.error) throw new Error(result.error);
    console.log(`\nTransfer through the bridge, median of ${repeat} runs`);
    console.log('| file | read_file | save_doc | saved intact |');
    console.log('|---|---|---|---|');
    result.results.forEach((r, i) => {
      const intact = r.runs.every((run) => run.saved && statSync(run.saved).size === run.size)
        && readFileSync(r.runs[0].saved).equals(readFileSync(files[i].path));
      console.log(`| ${sizes[i]} MB | ${fmt(median(r.runs.map((x) => x.readMs)))} | ${fmt(median(r.runs.map((x) => x.saveMs)))} | ${intact ? 'yes' : 'NO'} |`);
    });
    console.log('target: read_file of 50 MB within 2.5 s');
  } finally {
    const exited = new Promise((r) => proc.once('exit', r));
    proc.kill('SIGTERM');
    await exited;
    box.remove();
  }
}

await onDisplay(async (screen) => {
  await startupTable(screen);
  await transferRuns(screen);
});
