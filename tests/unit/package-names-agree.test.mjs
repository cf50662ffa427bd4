// The signature check (the host's `lumvo --verify`) and the viewer (the page's ZIP reader)
// must read one package the same way: a package with two entries whose names collide is
// refused by the one and marked by the other, naming the same entry; names that differ only
// outside ASCII are two files for both.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openZip } from '../../ui/js/zip.js';
import { writeZip } from '../../tools/lib/zip-write.mjs';
import { buildDir, corpus, corpusSkip } from '../support/paths.mjs';

const lumvo = join(buildDir, 'lumvo');
const skip = corpusSkip('ofd') || (existsSync(lumvo) ? false : `the program is not built (${lumvo})`);
const PAGE = 'Doc_0/Pages/Page_0/Content.xml';

async function entriesOf(bytes) {
  const zip = await openZip(bytes);
  return Promise.all(zip.names().map(async (name) => ({ name, data: Buffer.from(await zip.read(name)) })));
}

function hostVerdict(dir, bytes) {
  const file = join(dir, 'package.ofd');
  writeFileSync(file, bytes);
  const run = spawnSync(lumvo, ['--verify', '--json', file], { encoding: 'utf8', env: { ...process.env, DISPLAY: '' } });
  return { status: run.status, report: JSON.parse(run.stdout)[0] };
}

test('host and page agree on which packages have entries of one name', { skip }, async () => {
  const original = readFileSync(join(corpus('ofd'), 'SignScaleError.ofd'));
  const entries = await entriesOf(original);
  const page = entries.find((e) => e.name === PAGE).data;
  const changed = Buffer.concat([page, Buffer.from(' ')]);
  const cases = [
    { spelled: PAGE, collides: PAGE },
    { spelled: `/${PAGE}`, collides: PAGE },
    { spelled: `./${PAGE}`, collides: PAGE },
    { spelled: PAGE.replaceAll('/', '\\'), collides: PAGE },
    { spelled: 'doc_0/PAGES/page_0/content.xml', collides: PAGE },
    { spelled: 'Doc_0/Res/页Ä.png', extra: 'Doc_0/Res/页ä.png', collides: undefined },
  ];
  const dir = mkdtempSync(join(tmpdir(), 'lumvo-names-'));
  try {
    for (const c of cases) {
      const added = [{ name: c.spelled, data: changed }, ...(c.extra ? [{ name: c.extra, data: changed }] : [])];
      const bytes = writeZip([...entries, ...added]);
      const zip = await openZip(bytes);
      const { status, report } = hostVerdict(dir, bytes);
      assert.equal(zip.collision, c.collides, `page, ${c.spelled}`);
      if (c.collides) {
        assert.equal(report.error, `无法验证：文档包中有重名的条目 ${c.collides}`, `host, ${c.spelled}`);
        assert.equal(status, 2);
      } else {
        assert.equal(report.error, null, `host, ${c.spelled}`);
        assert.notEqual(status, 0, 'files no signature covers keep the verdict from being green');
      }
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
