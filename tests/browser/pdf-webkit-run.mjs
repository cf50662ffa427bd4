// Runs a probe in WebKitGTK through pdf-webkit-probe.py under Xvfb: the probe body is the
// text of an async function whose result is reported back; `files` are served to it at
// ./__probe__/<name>. Tests skip with `webkitSkip()` where WebKitGTK cannot run.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { repoRoot, uiDir } from '../support/paths.mjs';

const PYTHON = '/usr/bin/python3';

/** Skip reason, or false when WebKitGTK 4.1 and Xvfb are there. */
export function webkitSkip() {
  if (!existsSync('/usr/bin/xvfb-run')) return 'xvfb-run is not installed';
  const probe = spawnSync(PYTHON, ['-c', "import gi; gi.require_version('WebKit2', '4.1'); from gi.repository import WebKit2"]);
  return probe.status === 0 ? false : 'WebKitGTK 4.1 introspection (python3-gi, gir1.2-webkit2-4.1) is not installed';
}

/** Runs `body` (source of an async function) in WebKitGTK; returns { result, output }. */
export function runInWebKit(body, files = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'lumvo-webkit-'));
  try {
    const page = join(dir, 'probe.html');
    writeFileSync(page, `<!doctype html><meta charset="utf-8"><title>probe</title><body><script type="module">
let out;
try { out = await (${body})(); } catch (e) { out = { error: String(e && e.message || e) }; }
window.__result = JSON.stringify(out);
document.title = 'DONE';
</script></body>`);
    const extra = Object.entries(files).map(([name, data]) => {
      const path = join(dir, `extra-${name}`);
      writeFileSync(path, data);
      return `${name}=${path}`;
    });
    const output = execFileSync('xvfb-run', ['-a', PYTHON, join(repoRoot, 'tests/browser/pdf-webkit-probe.py'), uiDir, page, ...extra], { encoding: 'utf8', timeout: 300000 });
    const line = output.split('\n').find((l) => l.startsWith('RESULT '));
    return { result: line ? JSON.parse(line.slice(7)) : undefined, output };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
