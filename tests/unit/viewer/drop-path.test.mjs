// The path of a dropped file from the drop's URI list.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pathOfFileUri, droppedPath } from '../../../ui/js/app/drop-path.js';

test('file URIs give their local path, decoded as UTF-8; anything else gives none', () => {
  const cases = [
    // [uri, path]
    ['file:///home/u/a.pdf', '/home/u/a.pdf'],
    ['file://localhost/home/u/a.ofd', '/home/u/a.ofd'],
    ['file:///home/u/%E5%8F%91%E7%A5%A8%20%231.ofd', '/home/u/发票 #1.ofd'],
    ['file:///tmp/100%25.pdf', '/tmp/100%.pdf'],
    ['  file:///tmp/a.pdf  ', '/tmp/a.pdf'],
    ['file://server/share/a.pdf', ''], // another machine's file
    ['https://example.invalid/a.pdf', ''],
    ['file:///tmp/%E5%8F.pdf', ''], // a broken UTF-8 sequence
    ['', ''],
  ];
  for (const [uri, path] of cases) assert.equal(pathOfFileUri(uri), path, uri);
});

test('the dropped file is matched by name in the list; comments, CRLF and other files are skipped', () => {
  const list = '# dropped from a file manager\r\nfile:///home/u/x.docx\r\nfile:///home/u/%E5%90%88%E5%90%8C.pdf\r\n';
  assert.equal(droppedPath(list, '合同.pdf'), '/home/u/合同.pdf');
  assert.equal(droppedPath(list, 'other.pdf'), '');
  assert.equal(droppedPath('', 'a.pdf'), '');
  assert.equal(droppedPath(undefined, 'a.pdf'), '');
});
