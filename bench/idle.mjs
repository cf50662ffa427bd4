// Idle cost of the real program under a virtual display: with the empty start card, a PDF and
// an OFD open, the CPU time that the host and its web processes use over a quiet stretch after
// settling, as a share of one core. Target: at most 1 % of a core in each case.
// Usage: node bench/idle.mjs [--settle SECONDS=20] [--measure SECONDS=30]
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir, corpus } from '../tests/support/paths.mjs';
import { closeApp, findWindow, makeSandbox, onDisplay, startApp } from '../tests/support/desktop.mjs';
import { printTable } from './ofd-table.mjs';

const arg = (name, dflt) => (process.argv.includes(name) ? Number(process.argv[process.argv.indexOf(name) + 1]) : dflt);
const settleS = arg('--settle', 20);
const measureS = arg('--measure', 30);
const TICKS = 100; // clock ticks per second (USER_HZ) on Linux

function documents() {
  const pdf = corpus('pdf') && join(corpus('pdf'), 'tracemonkey.pdf');
  const ofdDir = corpus('ofd');
  const ofd = ofdDir ? join(ofdDir, readdirSync(ofdDir).filter((n) => n.endsWith('.ofd')).sort()[0]) : join(buildDir, 'sample', 'lumvo-sample.ofd');
  return [['start card', null], ['PDF', pdf], ['OFD', ofd]].filter(([, path]) => path === null || existsSync(path));
}

/** pid → { ppid, name, ticks (user + system) } of every process. */
function processTable() {
  const table = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      table.set(Number(pid), { ppid: Number(f[1]), name, ticks: Number(f[11]) + Number(f[12]) });
    } catch { /* gone */ }
  }
  return table;
}

/** CPU ticks of the host and of each of its descendants, by "name pid". */
function ticksOf(rootPid) {
  const table = processTable();
  const out = new Map();
  const walk = (pid, depth) => {
    const p = table.get(pid);
    if (!p || depth > 4) return;
    out.set(`${depth === 0 ? 'host' : p.name} ${pid}`, p.ticks);
    for (const [child, c] of table) if (c.ppid === pid) walk(child, depth + 1);
  };
  walk(rootPid, 0);
  return out;
}

async function idleShare(screen, label, path) {
  const box = makeSandbox(screen.display);
  const app = startApp(box, path ? [path] : []);
  try {
    await findWindow(box, 30000, app);
    await new Promise((r) => setTimeout(r, settleS * 1000));
    const before = ticksOf(app.pid);
    await new Promise((r) => setTimeout(r, measureS * 1000));
    const after = ticksOf(app.pid);
    const share = (key) => ((after.get(key) - (before.get(key) ?? 0)) / TICKS / measureS) * 100;
    const parts = [...after.keys()].filter((k) => before.has(k)).map((k) => [k.replace(/ \d+$/, ''), share(k)]);
    const total = parts.reduce((a, [, v]) => a + v, 0);
    return [label, `${total.toFixed(2)} %`, parts.filter(([, v]) => v > 0.005).map(([k, v]) => `${k} ${v.toFixed(2)} %`).join(', ') || '—'];
  } finally {
    await closeApp(app);
    box.remove();
  }
}

await onDisplay(async (screen) => {
  const rows = [];
  for (const [label, path] of documents()) rows.push(await idleShare(screen, label, path));
  printTable(`CPU while idle: ${measureS} s after ${settleS} s of settling, share of one core (target ≤ 1 %)`,
    ['window shows', 'host + web processes', 'by process'], rows);
});
