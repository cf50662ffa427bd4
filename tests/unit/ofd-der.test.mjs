// Finding the seal picture inside DER signature values of both seal versions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { findSealPicture } from '../../ui/js/ofd/der.js';
import { der, sesSignature } from '../support/ofd-fixture.mjs';

const PNG = Buffer.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);

test('the picture of version 1 and version 4 seals, and of a seal wrapped in an octet string', () => {
  const cases = [
    ['v4 png', sesSignature({ version: 4, type: 'png', data: PNG }), 'png'],
    ['v1 jpg', sesSignature({ version: 1, type: 'JPG', data: PNG }), 'jpg'],
    ['v4 ofd', sesSignature({ version: 4, type: 'ofd', data: Buffer.from('PK\x03\x04rest') }), 'ofd'],
    ['wrapped', der.seq(der.int(1), der.octets(sesSignature({ data: PNG }))), 'png'],
  ];
  for (const [name, bytes, type] of cases) {
    const pic = findSealPicture(new Uint8Array(bytes));
    assert.equal(pic?.type, type, name);
    assert.deepEqual(Buffer.from(pic.data).subarray(0, 4), Buffer.from(type === 'ofd' ? 'PK\x03\x04' : PNG.subarray(0, 4)), name);
  }
});

test('damaged or foreign values give no picture and never throw', () => {
  const whole = sesSignature({ data: PNG });
  const cases = [
    ['truncated', whole.subarray(0, whole.length - 40)],
    ['not DER', Buffer.from('hello world')],
    ['empty', Buffer.alloc(0)],
    ['other type', sesSignature({ type: 'svg', data: PNG })],
    ['long length', Buffer.from([0x30, 0x89, 1, 2, 3, 4, 5, 6, 7, 8, 9])],
    ['deep nesting', Buffer.from(Array.from({ length: 200 }, () => [0x30, 0x80]).flat())],
  ];
  for (const [name, bytes] of cases) assert.equal(findSealPicture(new Uint8Array(bytes)), undefined, name);
});
