// Cutting the elements nested past a depth out of an XML text, before parsing it again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cutDeepElements } from '../../ui/js/ofd/xml-depth.js';

const nest = (name, n, inner = '') => `<${name}>`.repeat(n) + inner + `</${name}>`.repeat(n);

test('elements below the limit are cut whole, the rest is kept as written', () => {
  const cases = [
    // [text, limit, kept text, parts]
    [`<d><o>${nest('e', 4, 'x')}</o><p a="1"/></d>`, 3, '<d><o><e></e></o><p a="1"/></d>', ['o']],
    [`<d><o>${nest('e', 2)}<e/><e><e/></e></o></d>`, 3, '<d><o><e></e><e/><e></e></o></d>', ['o']],
    // quoted '>' and '/>' in attributes, comments, CDATA and instructions hold no tags
    [`<?xml version="1.0"?><d t="a>b/>"><!-- <x> --><o><e q='>'><![CDATA[<y>]]><f/></e></o></d>`, 3, `<?xml version="1.0"?><d t="a>b/>"><!-- <x> --><o><e q='>'><![CDATA[<y>]]></e></o></d>`, ['o']],
    // prefixed names give their local name
    ['<ofd:D xmlns:ofd="u"><ofd:Outlines><ofd:E><ofd:E/></ofd:E></ofd:Outlines><ofd:Pages/></ofd:D>', 3, '<ofd:D xmlns:ofd="u"><ofd:Outlines><ofd:E></ofd:E></ofd:Outlines><ofd:Pages/></ofd:D>', ['Outlines']],
    [`<d><a>${nest('e', 3)}</a><b>${nest('e', 3)}</b></d>`, 2, '<d><a></a><b></b></d>', ['a', 'b']],
  ];
  for (const [text, limit, kept, parts] of cases) {
    assert.deepEqual(cutDeepElements(text, limit), { text: kept, parts }, text);
  }
});

test('a 10,000-deep outline is cut in one pass to the limit', () => {
  const text = `<D><Outlines>${nest('OutlineElem', 10000)}</Outlines></D>`;
  const cut = cutDeepElements(text, 256);
  assert.equal(cut.text, `<D><Outlines>${nest('OutlineElem', 254)}</Outlines></D>`);
  assert.deepEqual(cut.parts, ['Outlines']);
});

test('nothing to cut, or a text the scanner does not understand, gives undefined', () => {
  const cases = [
    `<d>${nest('e', 3)}</d>`, // within the limit
    `<!DOCTYPE d [<!ENTITY x "<e><e/></e>">]><d>&x;</d>`, // entities may add elements
    `<d>${nest('e', 9)}`, // never closed
    '<d><e a="unclosed></e></d>',
    '<d><!-- never closed <e><e><e><e><e></d>',
  ];
  for (const text of cases) assert.equal(cutDeepElements(text, 4), undefined, text);
});
