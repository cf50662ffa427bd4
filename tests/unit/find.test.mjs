// Find's pure parts in Node: folding, matching, the boxes of a match, the
// turn of a highlight, the search controller over fake page texts and the store of their texts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { foldPageText, foldQuery } from '../../ui/js/find/normalize.js';
import { findMatches, matchRects } from '../../ui/js/find/match.js';
import { displayRect } from '../../ui/js/find/highlights.js';
import { createFindController } from '../../ui/js/find/controller.js';
import { createTextStore } from '../../ui/js/find/text-store.js';

/** A horizontal run of one-unit-wide characters starting at (x, y), 1 mm apart plus `gap`. */
function run(str, x, y, { gap = 0, size = 1, angle = 0, vertical = false } = {}) {
  const chars = Array.from({ length: str.length }, (_, k) => (vertical
    ? { x, y: y + k * (size + gap), w: size, h: size }
    : { x: x + k * (size + gap), y, w: size, h: size }));
  return { str, chars, angle, vertical, fontSize: size };
}

const count = (runs, query, caseSensitive = false) => findMatches(foldPageText(runs, caseSensitive).text, foldQuery(query, caseSensitive)).length;

test('folding: full-width forms, case, spaces that separate words and spaces that do not', () => {
  const cases = [
    // runs, query, case-sensitive, count
    [[run('发票号码：１２３４５', 0, 0)], '12345', false, 1],
    [[run('ＡＢＣ　ｄｅｆ', 0, 0)], 'abc def', false, 1],
    [[run('ＡＢＣ', 0, 0)], 'abc', true, 0],
    [[run('ＡＢＣ', 0, 0)], 'ABC', true, 1],
    [[run('1234', 0, 0), run('5678', 0, 2)], '12345678', false, 1], // a number over two lines
    [[run('1234 5678', 0, 0)], '12345678', false, 1], // digits grouped by a space
    [[run('科 游 迈 利', 0, 0)], '科游迈利', false, 1], // letter-spaced Chinese
    [[run('that', 0, 0), run(' ', 4, 0), run('here', 5, 0)], 'the', false, 0], // words stay apart
    [[run('that here', 0, 0)], 'at he', false, 1],
    [[run('Trace-', 0, 0), run('Monkey', 0, 2)], 'tracemonkey', false, 1], // a hyphen ending a line
    [[run('Just-', 0, 0), run('in-Time', 6, 0)], 'justin', false, 0], // a hyphen inside a line stays
    [[run('İstanbul', 0, 0)], 'i̇stanbul', false, 0], // one unit in, one unit out
    [[run('abc', 0, 0)], '   ', false, 0],
  ];
  for (const [runs, query, cs, want] of cases) assert.equal(count(runs, query, cs), want, `${runs.map((r) => r.str).join('|')} / ${query}`);
});

test('matches do not overlap; a query space matches a space or a line break', () => {
  assert.deepEqual(findMatches('aaaa', 'aa'), [{ start: 0, end: 2 }, { start: 2, end: 4 }]);
  assert.deepEqual(findMatches('hello world', 'hello world'), [{ start: 0, end: 11 }]);
  assert.deepEqual(findMatches('helloworld', 'hello world'), [{ start: 0, end: 10 }]);
  assert.deepEqual(findMatches('a.b axb', 'a.b'), [{ start: 0, end: 3 }]);
});

test('the boxes of a match: merged along a line or a column, apart across lines', () => {
  const runs = [run('合计金额', 10, 10), run('12', 14, 10), run('34', 0, 20), run('竖排', 50, 0, { vertical: true })];
  const folded = foldPageText(runs);
  const rects = (q) => findMatches(folded.text, foldQuery(q)).map((m) => matchRects({ runs }, folded, m));
  assert.deepEqual(rects('金额12'), [[{ x: 12, y: 10, w: 4, h: 1 }]]);
  assert.deepEqual(rects('1234'), [[{ x: 14, y: 10, w: 2, h: 1 }, { x: 0, y: 20, w: 2, h: 1 }]]);
  assert.deepEqual(rects('竖排'), [[{ x: 50, y: 0, w: 1, h: 2 }]]);
});

test('a highlight turns with the page: 0, 90, 180 and 270 degrees', () => {
  const size = { w: 200, h: 100 };
  const rect = { x: 20, y: 10, w: 40, h: 5 };
  const cases = [
    [0, { left: 0.1, top: 0.1, width: 0.2, height: 0.05 }],
    [90, { left: 0.85, top: 0.1, width: 0.05, height: 0.2 }],
    [180, { left: 0.7, top: 0.85, width: 0.2, height: 0.05 }],
    [270, { left: 0.1, top: 0.7, width: 0.05, height: 0.2 }],
  ];
  const round = (o) => Object.fromEntries(Object.entries(o).map(([k, v]) => [k, Math.round(v * 1e6) / 1e6]));
  for (const [rotation, want] of cases) assert.deepEqual(round(displayRect(rect, size, rotation)), want, String(rotation));
});

/** Fake page texts: page i holds `texts[i]` (or its `str`, cut by the engine as its `cut` says); each request resolves on a later turn. */
function fakeDocument(texts) {
  const asked = [];
  const pageText = async (index, { signal } = {}) => {
    asked.push(index);
    await new Promise((resolve) => setTimeout(resolve, 1));
    if (signal?.aborted) throw new DOMException('已取消', 'AbortError');
    if (texts[index] instanceof Error) throw texts[index];
    const { str = texts[index], cut } = texts[index];
    return cut ? { runs: [run(str, 0, 0)], cut } : { runs: [run(str, 0, 0)] };
  };
  return { pageText, asked };
}

function searched(finder, query, options) {
  return new Promise((resolve) => {
    const off = finder.on(() => { if (finder.state().done) { off(); resolve(finder.state()); } });
    finder.search(query, options);
  });
}

test('the controller: every page from the current one round, the first match current, next and previous wrap', async () => {
  const texts = ['甲', '乙 甲甲', '丙', '甲', '丁'];
  const doc = fakeDocument(texts);
  const finder = createFindController({ pageCount: texts.length, pageText: doc.pageText, startPage: () => 2 });
  const s = await searched(finder, '甲');
  assert.equal(s.total, 4);
  assert.deepEqual(doc.asked.slice(0, 2), [2, 3]);
  // The first match from page 3 on is page 4's; its place in the document is the fourth.
  assert.deepEqual(s.current, { page: 3, index: 0, ordinal: 4 });
  const path = [];
  for (let k = 0; k < 5; k++) { finder.next(); path.push(finder.state().current.ordinal); }
  assert.deepEqual(path, [1, 2, 3, 4, 1]);
  finder.prev();
  assert.equal(finder.state().current.ordinal, 4);
  assert.deepEqual(finder.matchesOn(1), [{ start: 1, end: 2 }, { start: 2, end: 3 }]);
  // A second query reads no page again.
  const before = doc.asked.length;
  assert.equal((await searched(finder, '乙')).total, 1);
  assert.equal(doc.asked.length, before);
});

test('the controller: a new query cancels the old one; a page that fails counts as empty', async () => {
  const texts = Array.from({ length: 40 }, (_, i) => (i === 7 ? new Error('坏页') : `第${i}页`));
  const doc = fakeDocument(texts);
  const finder = createFindController({ pageCount: texts.length, pageText: doc.pageText });
  const events = [];
  finder.on((e) => events.push(e.kind));
  finder.search('页');
  const warn = console.warn;
  console.warn = () => {};
  try {
    const s = await searched(finder, '第1');
    assert.equal(s.total, 11); // 第1页, 第10页 … 第19页
    assert.equal(s.searched, 40);
    assert.equal(finder.state().query, '第1');
    assert.equal((await searched(finder, '页')).total, 39);
  } finally {
    console.warn = warn;
  }
  assert.ok(events.includes('progress') && events.includes('current'));
});

test('the controller: pages whose text the engine cut are noted once searched, also for a later query', async () => {
  const texts = ['甲', { str: '甲乙', cut: { objects: 6000 } }, '丙', { str: '丁', cut: { chars: true } }, { str: '戊', cut: { depth: 256 } }];
  const doc = fakeDocument(texts);
  const finder = createFindController({ pageCount: texts.length, pageText: doc.pageText, startPage: () => 3 });
  const notes = ['第 2 页内容过多，只搜索了前 6000 个对象', '第 4 页文字过多，只搜索了其中一部分', '第 5 页内容层级过深，只搜索了第 256 层以上的部分'];
  assert.deepEqual((await searched(finder, '甲')).notes, notes);
  const read = doc.asked.length;
  assert.deepEqual((await searched(finder, '乙')).notes, notes, 'the folded texts kept, the notes with them');
  assert.equal(doc.asked.length, read);
  finder.search('');
  assert.deepEqual(finder.state().notes, []);
});

test('the text store: least recently used out, within its bytes; a search keeps what it read itself', () => {
  const store = createTextStore(10);
  const text = (bytes) => ({ text: 'x'.repeat(bytes), bytes });
  const earlier = {};
  const now = {};
  store.put('a', text(4), earlier);
  store.put('b', text(4), earlier);
  assert.equal(store.get('a', earlier), 'xxxx'); // "b" is now the least recently used
  assert.equal(store.put('c', text(4), now), true);
  assert.deepEqual(['a', 'b', 'c'].map((k) => store.get(k, now) !== null), [true, false, true]);
  // Everything kept was read by the search under way: the new page is not kept, the old stay.
  assert.equal(store.put('d', text(4), now), false);
  assert.deepEqual(['a', 'c', 'd'].map((k) => store.get(k, now) !== null), [true, true, false]);
  assert.equal(store.bytes(), 8);
  const prefix = store.owner();
  store.put(`${prefix}1`, text(2), now);
  store.forget(prefix);
  assert.equal(store.get(`${prefix}1`, now), null);
  assert.equal(store.bytes(), 8);
});

test('the controller: pages are read through a reader opened for the search and closed at its end', async () => {
  const texts = Array.from({ length: 30 }, (_, i) => `第${i}页`);
  const doc = fakeDocument(texts);
  const readers = [];
  const textReader = () => {
    const reader = { read: 0, closed: false, pageText: (i, o) => { reader.read += 1; return doc.pageText(i, o); }, close() { reader.closed = true; } };
    readers.push(reader);
    return reader;
  };
  const store = createTextStore(100); // room for about half the pages' text (two bytes a character)
  const finder = createFindController({ pageCount: texts.length, pageText: doc.pageText, textReader, store });
  assert.equal((await searched(finder, '页')).total, 30);
  assert.equal(readers.length, 1);
  assert.ok(readers[0].closed && readers[0].read === 29); // the start page alone is read straight away
  // The next query reads again only the pages the store had no room for, and it still counts them all.
  const kept = store.bytes();
  assert.equal((await searched(finder, '第2')).total, 11);
  assert.equal(readers.length, 2);
  assert.ok(readers[1].closed && readers[1].read > 0 && readers[1].read < 30, `read ${readers[1].read}`);
  assert.ok(kept <= 100 && kept > 80, `kept ${kept} bytes`);
  finder.destroy();
  assert.equal(store.bytes(), 0);
});
