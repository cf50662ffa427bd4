// The browser's memory and CPU time while a benchmark runs in it: the resident set and the
// CPU seconds of every process descending from this one, sampled while a job runs in the page.
import { readFileSync, readdirSync } from 'node:fs';

/** The processes descending from this one (the browser's). */
export function browserPids() {
  const parent = new Map();
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      parent.set(pid, readFileSync(`/proc/${pid}/status`, 'utf8').match(/^PPid:\s+(\d+)/m)[1]);
    } catch { /* process ended meanwhile */ }
  }
  const mine = (pid) => {
    for (let p = pid, hops = 0; p && p !== '0' && hops < 20; p = parent.get(p), hops++) if (p === String(process.pid)) return true;
    return false;
  };
  return [...parent.keys()].filter((pid) => pid !== String(process.pid) && mine(pid));
}

/** Resident memory in MB of the browser's processes. */
export function browserRssMB() {
  let kb = 0;
  for (const pid of browserPids()) {
    try {
      kb += Number((readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m) || [0, 0])[1]);
    } catch { /* ended */ }
  }
  return kb / 1024;
}

/**
 * CPU seconds used so far by the browser's processes (user + system). On a shared machine
 * the wall-clock rate depends on the other load; pages per CPU second does not.
 */
export function browserCpuSeconds() {
  let ticks = 0;
  for (const pid of browserPids()) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch { /* ended */ }
  }
  return ticks / 100;
}

/** Runs `run(arg)` in the page; yields its result with the peak and starting memory (MB) and CPU seconds. */
export async function measureInPage(page, run, arg) {
  const base = browserRssMB();
  const cpu0 = browserCpuSeconds();
  let peak = base;
  const timer = setInterval(() => { peak = Math.max(peak, browserRssMB()); }, 100);
  try {
    const r = await page.evaluate(run, arg);
    peak = Math.max(peak, browserRssMB());
    return { ...r, peak, base, cpu: browserCpuSeconds() - cpu0 };
  } finally {
    clearInterval(timer);
  }
}
