// Memory of the processes a benchmark started (the browser and its helpers).
import { readFileSync, readdirSync } from 'node:fs';

/** Resident memory in MB of every process descending from this one (the browser). */
export function browserRssMB() {
  const parent = new Map();
  const rss = new Map();
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      parent.set(pid, status.match(/^PPid:\s+(\d+)/m)[1]);
      rss.set(pid, Number((status.match(/^VmRSS:\s+(\d+)/m) || [0, 0])[1]));
    } catch { /* process ended meanwhile */ }
  }
  const mine = (pid) => {
    for (let p = pid, hops = 0; p && p !== '0' && hops < 20; p = parent.get(p), hops++) if (p === String(process.pid)) return true;
    return false;
  };
  let kb = 0;
  for (const [pid, v] of rss) if (pid !== String(process.pid) && mine(pid)) kb += v;
  return kb / 1024;
}
