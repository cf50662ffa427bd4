// Benchmark of signature checks: builds the measuring program (bench/signatures_bench.cpp) and
// prints its tables: every signature of signed documents of 1, 100 and 1,000 pages checked in
// the host's library, and `lumvo --verify` on the 1,000-page one (process start included).
// Usage: node bench/signatures.mjs [runs]
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { buildDir, repoRoot } from '../tests/support/paths.mjs';

const runs = process.argv[2] || '5';
const build = spawnSync('cmake', ['--build', buildDir, '-j1', '--target', 'lumvo_signature_bench', 'lumvo'], { cwd: repoRoot, stdio: 'inherit' });
if (build.status !== 0) throw new Error('could not build lumvo_signature_bench');
const run = spawnSync(join(buildDir, 'lumvo_signature_bench'), [runs, join(buildDir, 'lumvo')], { stdio: 'inherit' });
process.exit(run.status ?? 1);
