// Helpers for the checks of the Debian package: where `make package` put it, whether it is
// installed, and what the desktop's own tools (xdg-mime, gio) answer for a user of the
// sandbox folders of desktop.mjs.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir, repoRoot } from './paths.mjs';

/** The version the build gives the program and the package (CMakeLists.txt's project version). */
export const version = /project\(lumvo VERSION ([0-9.]+)/.exec(readFileSync(join(repoRoot, 'CMakeLists.txt'), 'utf8'))[1];

/** The package file: $LUMVO_DEB, else build/lumvo_<version>_amd64.deb. */
export const packageFile = process.env.LUMVO_DEB || join(buildDir, `lumvo_${version}_amd64.deb`);

/** Skip reason when the package has not been built (false otherwise). */
export function packageSkip() {
  return existsSync(packageFile) ? false : `package not built: ${packageFile} (run "make package")`;
}

/** Skip reason when the package is not installed on this machine (false otherwise). */
export function installedSkip() {
  const r = run('dpkg-query', ['-W', '-f', '${Status}', 'lumvo']);
  if (r.stdout !== 'install ok installed') return 'package lumvo is not installed (scripts/check-package.sh installs it)';
  if (!existsSync('/usr/bin/lumvo')) return '/usr/bin/lumvo is missing';
  return false;
}

/** Runs a program to its end: { status, stdout, stderr } with the outputs trimmed. */
export function run(cmd, args, env = process.env, timeout = 30000) {
  const r = spawnSync(cmd, args, { env, encoding: 'utf8', timeout });
  return { status: r.status, stdout: (r.stdout || '').trim(), stderr: (r.stderr || '').trim() };
}

/** The sandbox's environment for tools without a display (no DISPLAY at all). */
export function userEnv(box, extra = {}) {
  const env = { ...box.env, ...extra };
  delete env.DISPLAY;
  return env;
}

/** What `xdg-mime query default` names for a type (desktop-independent lookup). */
export function xdgDefault(env, type) {
  return run('xdg-mime', ['query', 'default', type], env).stdout;
}

/** GIO's view of a type (what GTK file managers use): { default, registered: [ids] }. */
export function gioHandlers(env, type) {
  const out = run('gio', ['mime', type], { ...env, LC_ALL: 'C.UTF-8' }).stdout;
  const def = /^Default application for .*: (\S+)$/m.exec(out);
  const section = /Registered applications:\n((?:\t.*\n?)*)/.exec(out);
  const registered = section ? section[1].split('\n').map((l) => l.trim()).filter(Boolean) : [];
  return { default: def ? def[1] : null, registered };
}

/** The content type GIO gives a file (by name, then by content). */
export function contentType(env, file) {
  const out = run('gio', ['info', '-a', 'standard::content-type', file], env).stdout;
  return (/standard::content-type: (\S+)/.exec(out) || [])[1] || null;
}
