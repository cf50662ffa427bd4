// The PDF adapter in WebKitGTK, the engine of the real program: with the page served
// under a custom scheme, PDF.js must run its worker in a real Worker (not parse on the
// page's thread) and draw and read a page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { corpus, uiDir, repoRoot } from '../support/paths.mjs';

const PYTHON = '/usr/bin/python3';
function webkitSkip() {
  if (!corpus('pdf')) return 'document corpus not found';
  if (!existsSync('/usr/bin/xvfb-run')) return 'xvfb-run is not installed';
  const probe = spawnSync(PYTHON, ['-c', "import gi; gi.require_version('WebKit2', '4.1'); from gi.repository import WebKit2"]);
  return probe.status === 0 ? false : 'WebKitGTK 4.1 introspection (python3-gi, gir1.2-webkit2-4.1) is not installed';
}

test('tracemonkey.pdf in WebKitGTK: real worker, page drawn, text read', { skip: webkitSkip() }, () => {
  const out = execFileSync('xvfb-run', ['-a', PYTHON, join(repoRoot, 'tests/browser/pdf-webkit-probe.py'), uiDir, join(corpus('pdf'), 'tracemonkey.pdf')], { encoding: 'utf8', timeout: 200000 });
  assert.doesNotMatch(out, /fake worker/i);
  const line = out.split('\n').find((l) => l.startsWith('RESULT '));
  assert.ok(line, out);
  assert.deepEqual(JSON.parse(line.slice(7)), { pages: 14, realWorker: true, canvas: [300, 388], text: 'Trace-based Just-in-Time Type Specializa' });
});
