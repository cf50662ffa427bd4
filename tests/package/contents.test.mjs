// The Debian package as built: what it installs, what it depends on, whether the desktop's
// validators accept its files, and how its MIME type tells OFD packages from other ZIP files.
// Needs the package (make package); run by scripts/check-package.sh.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { packageFile, packageSkip, run, version, contentType } from '../support/package.mjs';
import { ofdFixture, ofdPackage } from '../support/ofd-fixture.mjs';
import { writeZip } from '../../tools/lib/zip-write.mjs';

const ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512];
const APP_ID = 'com.brivan.ofdviewer';
const FILES = [
  '/usr/bin/lumvo',
  '/usr/share/applications/lumvo.desktop',
  '/usr/share/mime/packages/lumvo-ofd.xml',
  `/usr/share/metainfo/${APP_ID}.metainfo.xml`,
  '/usr/share/man/man1/lumvo.1.gz',
  '/usr/share/doc/lumvo/copyright',
  '/usr/share/icons/hicolor/scalable/apps/lumvo.svg',
  ...ICON_SIZES.map((s) => `/usr/share/icons/hicolor/${s}x${s}/apps/lumvo.png`),
];
// Every option of the program: the manual page documents each one.
const OPTIONS = ['--assoc', '--assoc=on', '--assoc=off', '--verify', '--json', '--help', '--version'];

describe('the Debian package', { skip: packageSkip() }, () => {
  let root; // the package's files, unpacked
  before(() => {
    root = mkdtempSync(join(tmpdir(), 'lumvo-deb-'));
    assert.equal(run('dpkg-deb', ['-x', packageFile, root]).status, 0);
  });
  after(() => rmSync(root, { recursive: true, force: true }));

  test('installs the program and the desktop files under /usr, and nothing else', () => {
    const listing = run('dpkg-deb', ['--contents', packageFile]).stdout.split('\n');
    const paths = listing.map((l) => l.split(/\s+/).slice(5).join(' ').replace(/^\./, ''));
    for (const f of FILES) assert.ok(paths.includes(f), `${f} is in the package`);
    const files = listing.filter((l) => l.startsWith('-')).map((l) => l.split(/\s+/).slice(5).join(' ').replace(/^\./, ''));
    assert.deepEqual(files.filter((f) => !f.startsWith('/usr/')), []);
    assert.match(listing.find((l) => l.endsWith('./usr/bin/lumvo')), /^-rwxr-xr-x root\/root /);
  });

  test('names its version and the libraries the program links against', () => {
    const field = (name) => run('dpkg-deb', ['--field', packageFile, name]).stdout;
    assert.equal(field('Package'), 'lumvo');
    assert.equal(field('Version'), version);
    assert.equal(field('Architecture'), 'amd64');
    const depends = field('Depends').split(/,\s*/).map((d) => d.split(' ')[0]);
    for (const lib of ['libc6', 'libgtk-3-0', 'libwebkit2gtk-4.1-0', 'libbrotli1']) assert.ok(depends.includes(lib), `depends on ${lib}: ${depends}`);
    assert.equal(field('Provides'), 'pdf-viewer');
    const control = run('dpkg-deb', ['--info', packageFile]).stdout;
    assert.match(control, /\d+ bytes,\s+\d+ lines\s+\*\s+postinst/);
    assert.doesNotMatch(control, /postrm/, 'no postrm, which would keep the package on record after dpkg -r');
  });

  test('the program is built hardened: stack protector, FORTIFY functions, RELRO with BIND_NOW', () => {
    const exe = join(root, 'usr/bin/lumvo');
    const dynamic = run('readelf', ['--dynamic', '--wide', exe]).stdout;
    assert.match(dynamic, /\(FLAGS\)\s+BIND_NOW/, 'BIND_NOW');
    assert.match(dynamic, /\(FLAGS_1\)\s+Flags: NOW PIE/, 'a position-independent executable');
    assert.match(run('readelf', ['--program-headers', '--wide', exe]).stdout, /GNU_RELRO/, 'RELRO');
    const symbols = run('readelf', ['--dyn-syms', '--wide', exe]).stdout;
    assert.match(symbols, /__stack_chk_fail/, 'stack protector');
    assert.match(symbols, /__\w+_chk@/, 'FORTIFY functions');
  });

  test('its desktop entry and AppStream metadata pass the validators', () => {
    const desktop = run('desktop-file-validate', [join(root, 'usr/share/applications/lumvo.desktop')]);
    assert.equal(desktop.status, 0, desktop.stdout + desktop.stderr);
    const entry = readFileSync(join(root, 'usr/share/applications/lumvo.desktop'), 'utf8');
    assert.match(entry, /^MimeType=application\/ofd;application\/pdf;$/m);
    assert.match(entry, /^Exec=lumvo %f$/m);
    const meta = run('appstreamcli', ['validate', '--no-net', '--pedantic', join(root, `usr/share/metainfo/${APP_ID}.metainfo.xml`)]);
    assert.equal(meta.status, 0, meta.stdout + meta.stderr);
    assert.match(readFileSync(join(root, `usr/share/metainfo/${APP_ID}.metainfo.xml`), 'utf8'), new RegExp(`<release version="${version}"`));
  });

  test('its manual page renders without warnings and documents every option', () => {
    const page = join(root, 'usr/share/man/man1/lumvo.1.gz');
    const r = run('man', ['--warnings', '-l', page], { ...process.env, MANWIDTH: '100', MAN_KEEP_FORMATTING: '', LC_ALL: 'C.UTF-8' });
    assert.equal(r.status, 0, r.stderr);
    assert.equal(r.stderr, '', 'no warnings');
    const text = r.stdout.replace(/\u2010|\u2011/g, '-');
    assert.match(text, /^NAME\n\s+lumvo - /m);
    for (const option of OPTIONS) assert.ok(text.includes(option), `the manual documents ${option}`);
    assert.ok(text.includes(`Lumvo ${version}`));
  });

  test('its icons are PNG images of their sizes beside one scalable drawing', () => {
    for (const s of ICON_SIZES) {
      const png = readFileSync(join(root, `usr/share/icons/hicolor/${s}x${s}/apps/lumvo.png`));
      assert.equal(png.subarray(1, 4).toString(), 'PNG');
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [s, s], `${s}x${s}`);
    }
    assert.match(readFileSync(join(root, 'usr/share/icons/hicolor/scalable/apps/lumvo.svg'), 'utf8'), /<svg [^>]*viewBox="0 0 192 192"/);
  });

  test('its MIME type knows OFD packages by name and by content, and leaves other ZIP files alone', () => {
    // The package's MIME type alone, in a database of its own in front of the system's.
    const data = join(root, 'xdg');
    mkdirSync(join(data, 'mime', 'packages'), { recursive: true });
    copyFileSync(join(root, 'usr/share/mime/packages/lumvo-ofd.xml'), join(data, 'mime', 'packages', 'lumvo-ofd.xml'));
    assert.equal(run('update-mime-database', [join(data, 'mime')]).status, 0);
    const env = { PATH: process.env.PATH, HOME: root, XDG_DATA_HOME: join(root, 'nowhere'), XDG_DATA_DIRS: `${data}:/usr/share` };
    const filler = Object.fromEntries([1, 2, 3].map((i) => [`Doc_0/Pages/Page_${i}/Content.xml`, '<ofd:Page/>']));
    const cases = [
      ['a name ending in .ofd, whatever the content', '报告.OFD', Buffer.from('not a zip')],
      ['no name, OFD.xml as the first entry', 'invoice', ofdFixture()],
      ['no name, OFD.xml after other entries', 'contract', ofdPackage({ ...filler, 'OFD.xml': '<ofd:OFD/>' })],
      ['no name, a ZIP without OFD.xml', 'archive', writeZip([{ name: 'readme.txt', data: 'hello' }])],
    ];
    const expected = ['application/ofd', 'application/ofd', 'application/ofd', 'application/zip'];
    const seen = cases.map(([, name, bytes]) => {
      const file = join(root, name);
      writeFileSync(file, bytes);
      return contentType(env, file);
    });
    assert.deepEqual(seen.map((t, i) => `${cases[i][0]}: ${t}`), expected.map((t, i) => `${cases[i][0]}: ${t}`));
  });
});
