// The scanner that reads the plain form of a long page list as text: which forms it takes,
// what it reads from them, and which it leaves whole to the XML parser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { splitPageList } from '../../ui/js/ofd/page-list.js';

const NS = 'xmlns:ofd="http://www.ofdspec.org/2016"';
const doc = (pages, tail = '<ofd:Outlines/>') =>
  `<?xml version="1.0" encoding="UTF-8"?><ofd:Document ${NS}><ofd:CommonData/>${pages}${tail}</ofd:Document>`;

test('the plain forms of a page list are read as text and emptied in place', () => {
  const cases = [
    ['<ofd:Pages><ofd:Page ID="1" BaseLoc="Pages/Page_0/Content.xml"/></ofd:Pages>', [{ id: '1', loc: 'Pages/Page_0/Content.xml' }]],
    [`<ofd:Pages>\n  <ofd:Page ID='7' BaseLoc='a>b.xml' />\n  <ofd:Page BaseLoc="c.xml"\tID="8"></ofd:Page>\n</ofd:Pages >`,
      [{ id: '7', loc: 'a>b.xml' }, { id: '8', loc: 'c.xml' }]],
    ['<ofd:Pages><ofd:Page ID="2"/><ofd:Page ID="3" BaseLoc="" Extra="x"/></ofd:Pages>', [{ id: '2', loc: undefined }, { id: '3', loc: '' }]],
    ['<Pages><Page ID="1" BaseLoc="文档/页.xml"/></Pages>', [{ id: '1', loc: '文档/页.xml' }]],
    ['<ofd:Pages></ofd:Pages>', []],
  ];
  for (const [pages, refs] of cases) {
    const split = splitPageList(doc(pages));
    assert.ok(split, pages);
    assert.deepEqual(split.refs, refs, pages);
    assert.doesNotMatch(split.text, /<(ofd:)?Page[\s>/]/, 'no Page element is left');
    assert.match(split.text, /<(ofd:)?Pages lumvo-page-list=""><\/(ofd:)?Pages\s*><ofd:Outlines\/><\/ofd:Document>$/);
  }
});

test('any other form is left whole to the XML parser', () => {
  const cases = [
    ['no page list', '<ofd:Outlines/>'],
    ['an empty element', '<ofd:Pages/>'],
    ['a comment inside', '<ofd:Pages><!-- one --><ofd:Page ID="1" BaseLoc="a.xml"/></ofd:Pages>'],
    ['a reference in a value', '<ofd:Pages><ofd:Page ID="1" BaseLoc="a&amp;b.xml"/></ofd:Pages>'],
    ['a line break in a value', '<ofd:Pages><ofd:Page ID="1" BaseLoc="a\nb.xml"/></ofd:Pages>'],
    ['a repeated attribute', '<ofd:Pages><ofd:Page ID="1" ID="2" BaseLoc="a.xml"/></ofd:Pages>'],
    ['attributes without space between', '<ofd:Pages><ofd:Page ID="1"BaseLoc="a.xml"/></ofd:Pages>'],
    ['a prefixed attribute', '<ofd:Pages><ofd:Page ofd:ID="1" BaseLoc="a.xml"/></ofd:Pages>'],
    ['another prefix on a page', '<ofd:Pages><x:Page ID="1" BaseLoc="a.xml"/></ofd:Pages>'],
    ['content in a page', '<ofd:Pages><ofd:Page ID="1" BaseLoc="a.xml"><ofd:Page ID="2"/></ofd:Page></ofd:Pages>'],
    ['text between pages', '<ofd:Pages>x<ofd:Page ID="1" BaseLoc="a.xml"/></ofd:Pages>'],
    ['an unclosed list', '<ofd:Pages><ofd:Page ID="1" BaseLoc="a.xml"/>'],
  ];
  for (const [what, pages] of cases) assert.equal(splitPageList(doc(pages, '')), undefined, what);
  const declared = `<!DOCTYPE ofd:Document [<!ATTLIST ofd:Page BaseLoc CDATA "a.xml">]>${doc('<ofd:Pages><ofd:Page ID="1"/></ofd:Pages>')}`;
  assert.equal(splitPageList(declared), undefined, 'a document type, whose declarations could add attributes');
});
