// Small helpers of the benchmarks: the median of a list, a plain-text table, and the
// machine's load while they ran (figures from a busy machine are not comparable).
import { cpus, loadavg } from 'node:os';

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** Prints a table with a title: header cells, then rows of cells (ragged rows allowed). */
export function printTable(title, head, rows) {
  const cols = Math.max(head.length, ...rows.map((r) => r.length));
  const cell = (r, i) => String(r[i] ?? '');
  const widths = Array.from({ length: cols }, (_, i) => Math.max(cell(head, i).length, ...rows.map((r) => cell(r, i).length)));
  const line = (r) => `| ${widths.map((w, i) => cell(r, i).padEnd(w)).join(' | ')} |`;
  console.log(`\n${title}\n${line(head)}\n|${widths.map((w) => '-'.repeat(w + 2)).join('|')}|`);
  for (const r of rows) console.log(line(r));
}

/** Prints the machine's load averages beside its core count. */
export function printLoad() {
  console.log(`\nload average ${loadavg().map((x) => x.toFixed(1)).join(' / ')} (1 / 5 / 15 min) on ${cpus().length} cores`);
}
