// Huge page content files: only the objects the page can draw are parsed. The shortened page
// must draw exactly what the whole page draws, say it was cut, and leave to the parser every
// text the scanner does not fully understand (broken markup, a DOCTYPE).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { NS, ofdFixture, textObject } from '../support/ofd-fixture.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => { ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

const page = (content, { prolog = '', area = '<ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:Area>' } = {}) =>
  `<?xml version="1.0" encoding="UTF-8"?>${prolog}<ofd:Page xmlns:ofd="${NS}">${area}<ofd:Content>${content}</ofd:Content></ofd:Page>`;
const layer = (id, objects) => `<ofd:Layer ID="${id}">${objects}</ofd:Layer>`;
const block = (objects) => `<ofd:PageBlock ID="900">${objects}</ofd:PageBlock>`;
const texts = (from, count) => Array.from({ length: count }, (_, k) => textObject({ id: from + k, text: `第${from + k}行`, x: (k % 7) * 28, y: 5 + (k % 280) })).join('');

/**
 * Renders page 0 of a package with one page file, with the given limits; yields what was drawn
 * ({ texts: "text@x,y" of each text, paths, note }) or { error }, and the lengths of the texts
 * the page handed to the XML parser (a shortened page is parsed shorter than written).
 */
function render(pageText, limits = {}) {
  const url = ctx.serve(ofdFixture({ pages: [pageText] }));
  return ctx.page.evaluate(async ({ url, limits }) => {
    const { LIMITS } = await import('/ui/js/limits.js');
    const saved = { ...LIMITS };
    Object.assign(LIMITS, limits);
    const parse = DOMParser.prototype.parseFromString;
    const parsed = [];
    try {
      const doc = await openDoc(url);
      DOMParser.prototype.parseFromString = function (text, type) { parsed.push(text.length); return parse.call(this, text, type); };
      let svg;
      try { svg = await ofd.renderPage(doc, 0); } catch (e) { return { error: e.message, parsed }; }
      return {
        texts: [...svg.querySelectorAll('text')].map((t) => `${t.textContent}@${t.getAttribute('x')},${t.getAttribute('y')}`),
        paths: svg.querySelectorAll('path').length,
        note: svg.dataset.note ?? null,
        parsed,
      };
    } finally {
      DOMParser.prototype.parseFromString = parse;
      Object.assign(LIMITS, saved);
    }
  }, { url, limits });
}

const WHOLE = { hugePageChars: Infinity };

test('a page of 100,000 text objects in two layers and a page block parses only what it draws', async () => {
  // Layer 1: 2,000 objects, then a page block of 1,000; layer 2: the other 97,000.
  const text = page(layer(1, texts(1, 2000) + block(texts(2001, 1000))) + layer(2, texts(3001, 97000)));
  assert.ok(text.length > 10 * 1024 * 1024, `${text.length} characters`);
  const short = await render(text);
  assert.equal(short.parsed.length, 1);
  assert.ok(short.parsed[0] < text.length / 10, `parsed ${short.parsed[0]} of ${text.length} characters`);
  assert.equal(short.texts.length, 6000);
  assert.equal(short.note, '本页内容过多，只绘制了前 6000 个对象');
  const firsts = ['第1行', '第2001行', '第3001行', '第6000行'];
  assert.deepEqual(firsts.map((t) => short.texts.some((s) => s.startsWith(`${t}@`))), [true, true, true, true]);
  assert.ok(!short.texts.some((s) => s.startsWith('第6001行@')));

  const whole = await render(text, WHOLE);
  assert.deepEqual(whole.parsed, [text.length]);
  assert.deepEqual([short.texts, short.note], [whole.texts, whole.note], 'the shortened page draws what the whole page draws');
});

// Near-copies of one page of 12 objects, drawn with a budget of 5 objects and a threshold low
// enough for the page to count as huge: [name, page text, shortened?].
const obj = (id, more = {}) => textObject({ id, text: `T${id}`, y: id, ...more });
const twelve = (around = (i) => obj(i)) => Array.from({ length: 12 }, (_, k) => around(k + 1)).join('');
const CASES = [
  ['plain', page(layer(1, twelve())), true],
  ['comments holding tags and ">"', page(layer(1, twelve((i) => `<!-- <ofd:TextObject ID="x"> a > b -->${obj(i)}<!--</ofd:Layer>-->`))), true],
  ['CDATA holding tags and ">"', page(layer(1, twelve((i) => obj(i, { inner: '<![CDATA[ </ofd:TextObject><ofd:TextObject> > ]]>' })))), true],
  ['processing instructions', page(layer(1, twelve((i) => `<?note a > b <ofd:TextObject?>${obj(i)}`)), { prolog: '<?style x="1"?>' }), true],
  ['">" and "/>" inside quoted values', page(layer(1, twelve((i) => obj(i, { attrs: `Name="a>b/>" Alt='c>'` })))), true],
  ['self-closing objects and blocks', page(layer(1, twelve((i) => (i % 3 ? obj(i) : `<ofd:PathObject ID="${i}" Boundary="0 0 1 1" />`) + '<ofd:PageBlock/>'))), true],
  ['objects inside a page block inside a layer', page(layer(1, obj(1) + block(twelve()) + obj(20))), true],
  ['a DOCTYPE', page(layer(1, twelve()), { prolog: '<!DOCTYPE ofd:Page>' }), false],
  ['a DOCTYPE with an entity used after the cut', page(layer(1, twelve() + textObject({ id: 40, text: '' }).replace('></ofd:TextCode>', '>&tail;</ofd:TextCode>')), { prolog: '<!DOCTYPE ofd:Page [<!ENTITY tail "end">]>' }), false],
  ['a namespace declared inside an object', page(layer(1, twelve() + obj(40, { attrs: 'xmlns:x="urn:x"', inner: '<x:Note/>' }))), false],
  ['a layer in a namespace of its own', page(`<m:Layer xmlns:m="${NS}" ID="1">${twelve()}</m:Layer>`), true],
  ['no objects past the budget', page(layer(1, twelve().split('</ofd:TextObject>').slice(0, 5).join('</ofd:TextObject>') + '</ofd:TextObject>')), false],
];

test('near-copies of a huge page: the shortened page draws what the whole page draws', async () => {
  const limits = { hugePageChars: 100, pageObjects: 5 };
  for (const [name, text, shortened] of CASES) {
    const short = await render(text, limits);
    const whole = await render(text, { ...limits, ...WHOLE });
    assert.equal(short.error, undefined, `${name}: ${short.error}`);
    assert.deepEqual(whole.parsed, [text.length], name);
    assert.equal(short.parsed.length, 1, name);
    assert.equal(short.parsed[0] < text.length, shortened, `${name}: parsed ${short.parsed[0]} of ${text.length}`);
    assert.deepEqual([short.texts, short.paths, short.note], [whole.texts, whole.paths, whole.note], name);
    if (shortened) assert.equal(short.note, '本页内容过多，只绘制了前 5 个对象', name);
  }
});

test('long codes of a huge page are cut after the characters drawn; the page draws what the whole page draws', async () => {
  const limits = { hugePageChars: 100, pageObjects: 5, objectChars: 6 };
  const long = (id, text) => textObject({ id, text, y: id });
  const cases = [
    // [name, objects, note, shortened?]
    ['plain characters', long(1, 'ABCDEFGHIJKL') + long(2, '短'), '本页文字过多，只绘制了其中一部分', true],
    ['entities and surrogate pairs', long(1, 'A&B<C>D"E&F&G') + long(2, '𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇') + long(3, '&&&&&&&&'), '本页文字过多，只绘制了其中一部分', true],
    ['a character reference at the cut', textObject({ id: 1, text: '' }).replace('></ofd:TextCode>', '>ABCDE&#x4E00;&#x4E01;FG</ofd:TextCode>'), '本页文字过多，只绘制了其中一部分', true],
    ['long codes and more objects than the budget', twelve((i) => long(i, `第${i}行的很长很长的文字`)), '本页内容过多，只绘制了前 5 个对象', true],
    ['codes one character longer than drawn', long(1, 'ABCDEF') + long(2, 'ABCDEFG'), '本页文字过多，只绘制了其中一部分', false],
  ];
  for (const [name, objects, note, shortened] of cases) {
    const text = page(layer(1, objects));
    const short = await render(text, limits);
    const whole = await render(text, { ...limits, ...WHOLE });
    assert.equal(short.error, undefined, `${name}: ${short.error}`);
    assert.equal(short.parsed[0] < text.length, shortened, `${name}: parsed ${short.parsed[0]} of ${text.length}`);
    assert.deepEqual([short.texts, short.note], [whole.texts, whole.note], name);
    assert.equal(short.note, note, name);
  }
});

// Faults placed after the cut, where a shortened page would no longer hold them.
const BROKEN = [
  ['an end tag that does not match', page(layer(1, twelve() + '<ofd:TextObject ID="50"></ofd:PathObject>'))],
  ['an unclosed comment', page(layer(1, twelve() + '<!-- open'))],
  ['a "<" in an attribute value', page(layer(1, twelve() + obj(50, { attrs: 'Name="a<b"' })))],
  ['an attribute without a value', page(layer(1, twelve() + obj(50, { attrs: 'Name' })))],
  ['text after the root', `${page(layer(1, twelve()))}<ofd:Page xmlns:ofd="${NS}"/>`],
  ['a prefix bound to nothing', page(layer(1, twelve() + obj(50, { attrs: 'xmlns:x=""' })))],
  ['an undeclared prefix', page(layer(1, twelve() + '<x:TextObject ID="50"/>'))],
  ['an undefined entity', page(layer(1, twelve() + obj(50).replace('T50', '&nope;')))],
];

test('a malformed huge page fails with the parser\'s message, as when parsed whole', async () => {
  const limits = { hugePageChars: 100, pageObjects: 5 };
  for (const [name, text] of BROKEN) {
    const whole = await render(text, { ...limits, ...WHOLE });
    assert.match(whole.error ?? '', /^XML 结构错误：Doc_0\/Pages\/Page_0\/Content\.xml 第 \d+ 行第 \d+ 列$/, name);
    const short = await render(text, limits);
    assert.equal(short.error, whole.error, name);
  }
  const big = page(layer(1, texts(1, 25000) + '<ofd:TextObject ID="x"></ofd:Layer>'));
  assert.ok(big.length > 2 * 1024 * 1024);
  const whole = await render(big, WHOLE);
  const short = await render(big);
  assert.match(whole.error ?? '', /^XML 结构错误：/);
  assert.equal(short.error, whole.error);
});
