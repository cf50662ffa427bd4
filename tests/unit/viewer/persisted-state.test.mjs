// The persisted viewer state: lenient reading, fixed key order, the recent list's rules.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parsePersisted, serializePersisted, withRecent } from '../../../ui/js/app/persist.js';

const DEFAULTS = { recent: [], spread: false, theme: 'system', railOn: true };

test('reading the persisted text', async (t) => {
  const cases = [
    ['empty text', '', null, DEFAULTS],
    ['malformed JSON', '{"recent": [', null, DEFAULTS],
    ['not an object', '[1,2]', null, DEFAULTS],
    ['null', 'null', null, DEFAULTS],
    ['state written before railOn existed', '{"recent":["/a.ofd"],"spread":true,"theme":"dark"}', null,
      { recent: ['/a.ofd'], spread: true, theme: 'dark', railOn: true }],
    ['rail off is kept', '{"railOn":false}', null, { ...DEFAULTS, railOn: false }],
    ['truthiness of spread and railOn', '{"spread":1,"railOn":0}', null, { ...DEFAULTS, spread: true, railOn: false }],
    ['an unknown theme stays system', '{"theme":"blue"}', null, DEFAULTS],
    ['recent that is not a list', '{"recent":"/a.ofd"}', null, DEFAULTS],
    ['non-text entries are dropped from recent', '{"recent":["/a.pdf",3,null,"/b.ofd"]}', null, { ...DEFAULTS, recent: ['/a.pdf', '/b.ofd'] }],
    ['all entries are read, even beyond ten', JSON.stringify({ recent: Array.from({ length: 12 }, (_, i) => `/${i}.pdf`) }), null,
      { ...DEFAULTS, recent: Array.from({ length: 12 }, (_, i) => `/${i}.pdf`) }],
    ['a missing theme falls back to the stored theme', '{"recent":[]}', 'light', { ...DEFAULTS, theme: 'light' }],
    ['the fallback is ignored when the key exists', '{"theme":"dark"}', 'light', { ...DEFAULTS, theme: 'dark' }],
    ['an invalid fallback is ignored', '{}', 'sepia', DEFAULTS],
  ];
  for (const [name, text, fallback, expected] of cases) {
    await t.test(name, () => assert.deepEqual(parsePersisted(text, fallback), expected));
  }
});

test('writing keeps the key order and at most ten recent paths', () => {
  const recent = Array.from({ length: 11 }, (_, i) => `C:\\docs\\${i}.ofd`);
  const text = serializePersisted({ recent, spread: 0, theme: 'light', railOn: undefined, zoom: 3 });
  assert.deepEqual(Object.keys(JSON.parse(text)), ['recent', 'spread', 'theme', 'railOn']);
  assert.deepEqual(JSON.parse(text), { recent: recent.slice(0, 10), spread: false, theme: 'light', railOn: false });
  assert.deepEqual(parsePersisted(text), { recent: recent.slice(0, 10), spread: false, theme: 'light', railOn: false });
});

test('putting a path at the front of the recent list', async (t) => {
  const ten = Array.from({ length: 10 }, (_, i) => `/d/${i}.pdf`);
  const cases = [
    ['new path goes first', ['/a', '/b'], '/c', ['/c', '/a', '/b']],
    ['an existing path moves to the front, never twice', ['/a', '/b', '/c'], '/c', ['/c', '/a', '/b']],
    ['comparison is exact and case-sensitive', ['/A.pdf'], '/a.pdf', ['/a.pdf', '/A.pdf']],
    ['an eleventh path drops the oldest', ten, '/new.pdf', ['/new.pdf', ...ten.slice(0, 9)]],
    ['an empty path is ignored', ['/a'], '', ['/a']],
  ];
  for (const [name, before, path, after] of cases) {
    await t.test(name, () => assert.deepEqual(withRecent(before, path), after));
  }
});
