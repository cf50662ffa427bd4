// The persisted viewer state: lenient reading, fixed key order, the recent list's rules.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parsePersisted, serializePersisted, withPlace, withRecent, PLACES_MAX } from '../../../ui/js/app/persist.js';

const DEFAULTS = { recent: [], spread: false, theme: 'system', railOn: true, places: [] };

test('reading the persisted text', async (t) => {
  const cases = [
    ['empty text', '', null, DEFAULTS],
    ['malformed JSON', '{"recent": [', null, DEFAULTS],
    ['not an object', '[1,2]', null, DEFAULTS],
    ['null', 'null', null, DEFAULTS],
    ['state written before railOn existed', '{"recent":["/a.ofd"],"spread":true,"theme":"dark"}', null,
      { recent: ['/a.ofd'], spread: true, theme: 'dark', railOn: true, places: [] }],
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
    ['places: kept as read, bad fields made sane, bad entries and repeated paths dropped',
      JSON.stringify({ places: [
        { path: '/a.pdf', page: 7, zoom: 1.5, mode: 'custom' }, { path: '/b.ofd', page: -3, zoom: 99, mode: 'sideways' },
        { path: '/a.pdf', page: 1 }, { page: 2 }, 'x', null, { path: '', page: 1 }, { path: '/c.pdf', page: 2.5, zoom: 'big', mode: 'fitPage' },
      ] }), null,
      { ...DEFAULTS, places: [
        { path: '/a.pdf', page: 7, zoom: 1.5, mode: 'custom' }, { path: '/b.ofd', page: 0, zoom: 6, mode: 'fitWidth' },
        { path: '/c.pdf', page: 0, zoom: 1, mode: 'fitPage' },
      ] }],
    ['places beyond the bound are not read', JSON.stringify({ places: Array.from({ length: 130 }, (_, i) => ({ path: `/${i}.pdf`, page: i })) }), null,
      { ...DEFAULTS, places: Array.from({ length: PLACES_MAX }, (_, i) => ({ path: `/${i}.pdf`, page: i, zoom: 1, mode: 'fitWidth' })) }],
  ];
  for (const [name, text, fallback, expected] of cases) {
    await t.test(name, () => assert.deepEqual(parsePersisted(text, fallback), expected));
  }
});

test('writing keeps the key order and at most ten recent paths', () => {
  const recent = Array.from({ length: 11 }, (_, i) => `C:\\docs\\${i}.ofd`);
  const places = [{ path: '/a.pdf', page: 3, zoom: 1.25, mode: 'custom', extra: 1 }];
  const text = serializePersisted({ recent, spread: 0, theme: 'light', railOn: undefined, zoom: 3, places });
  assert.deepEqual(Object.keys(JSON.parse(text)), ['recent', 'spread', 'theme', 'railOn', 'places']);
  const want = { recent: recent.slice(0, 10), spread: false, theme: 'light', railOn: false, places: [{ path: '/a.pdf', page: 3, zoom: 1.25, mode: 'custom' }] };
  assert.deepEqual(JSON.parse(text), want);
  assert.deepEqual(parsePersisted(text), want);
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

test('remembering a place: newest first, one per path, at most a hundred', async (t) => {
  const hundred = Array.from({ length: PLACES_MAX }, (_, i) => ({ path: `/d/${i}.pdf`, page: i, zoom: 1, mode: 'fitWidth' }));
  const place = (path, page = 0) => ({ path, page, zoom: 1, mode: 'fitWidth' });
  const cases = [
    ['a new path goes first', [place('/a')], place('/b', 4), [place('/b', 4), place('/a')]],
    ['a path read again moves to the front with its new page', [place('/a', 1), place('/b', 2)], place('/b', 9), [place('/b', 9), place('/a', 1)]],
    ['a hundred and first drops the oldest', hundred, place('/new'), [place('/new'), ...hundred.slice(0, PLACES_MAX - 1)]],
    ['a place without a path is ignored', [place('/a')], place(''), [place('/a')]],
  ];
  for (const [name, before, added, after] of cases) {
    await t.test(name, () => assert.deepEqual(withPlace(before, added), after));
  }
});
