// Where the tests find the repository, the page files and the shared document corpus.
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const uiDir = join(repoRoot, 'ui');
export const buildDir = join(repoRoot, 'build');
// the page the build compiles into the program: ui/ with its modules bundled
export const pageDir = join(buildDir, 'page');
export const corpusDir = resolve(repoRoot, '..', 'shared', 'corpus');

/** The corpus folder of one kind ("ofd" or "pdf"), or null when it is not there. */
export function corpus(kind) {
  const dir = join(corpusDir, kind);
  return existsSync(dir) ? dir : null;
}

/** Skip reason for node:test when the corpus is absent (false when present). */
export function corpusSkip(kind) {
  return corpus(kind) ? false : `document corpus not found at ${join(corpusDir, kind)}`;
}
