// Crafted documents through `lumvo --convert --to pdf`, as a script on a server would run it:
// for each, the time to the program's end, its exit status and line, and the peak memory of
// the program with its web processes (resident, summed, sampled every 100 ms).
// Targets: each within 30 s, under 1 GB. Runs under xvfb-run when there is no display.
// Usage: node bench/hostile-convert.mjs
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildDir } from '../tests/support/paths.mjs';
import { deepOutline, hugeJbig2, hugeOutline, manyObjectsAndLongCode } from './crafted-ofd.mjs';
import { printTable } from './ofd-table.mjs';

const lumvo = join(buildDir, 'lumvo');
if (!existsSync(lumvo)) throw new Error(`build the program first: ${lumvo}`);

const CASES = [
  ['JBIG2 image of 60000 × 60000 pixels', hugeJbig2],
  ['bookmarks nested 10,000 deep', () => deepOutline(10000)],
  ['100,000 text objects and a 5 MB TextCode', manyObjectsAndLongCode],
  ['outline of 250,000 entries', () => hugeOutline()],
];

/** The process ids below `root` (itself included), from /proc. */
function tree(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const ppid = Number(readFileSync(`/proc/${name}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(name));
    } catch { /* gone meanwhile */ }
  }
  const out = [];
  for (const stack = [root]; stack.length;) {
    const pid = stack.pop();
    out.push(pid);
    stack.push(...(children.get(pid) ?? []));
  }
  return out;
}

function residentKB(pid) {
  try {
    return Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

function convert(file, out) {
  const args = ['--convert', '--to', 'pdf', '--out', out, file];
  const [cmd, argv] = process.env.DISPLAY ? [lumvo, args] : ['xvfb-run', ['-a', lumvo, ...args]];
  return new Promise((resolve) => {
    const t0 = performance.now();
    const child = spawn(cmd, argv, { stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    child.stdout.on('data', (d) => { text += d; });
    let peak = 0;
    const sample = setInterval(() => { peak = Math.max(peak, tree(child.pid).reduce((sum, pid) => sum + residentKB(pid), 0)); }, 100);
    child.on('close', (code) => {
      clearInterval(sample);
      resolve({ code, ms: performance.now() - t0, peakMB: peak / 1024, line: text.trim().split('\n').pop() ?? '' });
    });
  });
}

const dir = mkdtempSync(join(tmpdir(), 'lumvo-hostile-convert-'));
const rows = [];
try {
  for (const [name, make] of CASES) {
    const file = join(dir, 'case.ofd');
    const bytes = make();
    writeFileSync(file, bytes);
    const r = await convert(file, join(dir, 'out'));
    rows.push([name, `${(bytes.length / 1024).toFixed(1)} KB`, String(r.code), `${(r.ms / 1000).toFixed(1)} s`, `${Math.round(r.peakMB)} MB`, r.line.slice(0, 60)]);
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
printTable(`Crafted documents through --convert (targets: within 30 s, under 1 GB; load average ${loadavg().map((v) => v.toFixed(1)).join(' ')})`,
  ['case', 'file', 'exit', 'time', 'peak memory', 'last line'], rows);
