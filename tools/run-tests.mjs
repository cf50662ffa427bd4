// Runs the page and end-to-end test suites with Node's test runner, one suite after
// another, and prints one closing line for all of them. Usage: run-tests.mjs [suite...]
// Suites: unit (pure functions in Node), browser (headless Chromium), e2e (the real
// program under Xvfb).
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(fileURLToPath(new URL('.', import.meta.url)), '..');
// suite → files run at once, and the longest one test may take before it counts as hung
const SUITES = { unit: [2, 120], browser: [1, 300], e2e: [1, 900] };

function testFiles(dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) return testFiles(p);
    return name.endsWith('.test.mjs') ? [p] : [];
  }).sort();
}

function runSuite(name) {
  const files = testFiles(join(root, 'tests', name)).map((f) => relative(root, f));
  if (files.length === 0) return Promise.resolve({ name, pass: 0, fail: 0, skipped: 0 });
  const [concurrency, timeoutSeconds] = SUITES[name];
  const args = ['--test', '--test-reporter=tap', `--test-concurrency=${concurrency}`, `--test-timeout=${timeoutSeconds * 1000}`, ...files];
  return new Promise((resolve) => {
    const child = spawn(process.execPath, args, { cwd: root, stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => { out += d; process.stdout.write(d); });
    child.on('close', (code) => {
      const count = (key) => Number((out.match(new RegExp(`^# ${key} (\\d+)$`, 'm')) || [])[1] || 0);
      const r = { name, pass: count('pass'), fail: count('fail') + count('cancelled'), skipped: count('skipped') };
      if (code !== 0 && r.fail === 0) r.fail = 1; // a crash of the runner itself
      resolve(r);
    });
  });
}

const wanted = process.argv.slice(2).length ? process.argv.slice(2) : Object.keys(SUITES);
const results = [];
for (const name of wanted) {
  if (!(name in SUITES)) { console.error(`unknown suite: ${name}`); process.exit(2); }
  console.log(`\n=== ${name} tests ===`);
  results.push(await runSuite(name));
}
const sum = (k) => results.reduce((a, r) => a + r[k], 0);
for (const r of results) console.log(`${r.name}: ${r.pass} passed, ${r.fail} failed, ${r.skipped} skipped`);
console.log(`${sum('pass')} passed, ${sum('fail')} failed, ${sum('skipped')} skipped`);
process.exit(sum('fail') > 0 ? 1 : 0);
