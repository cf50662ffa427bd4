// Finding the seal picture inside DER signature values of both seal versions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { findSealPicture, readTlv } from '../../ui/js/ofd/der.js';
import { readSignatureValue } from '../../ui/js/ofd/seal-info.js';
import { LIMITS } from '../../ui/js/limits.js';
import { der, sesSignature } from '../support/ofd-fixture.mjs';

/** `n` empty elements (NULL) in a row. */
const nulls = (n) => Buffer.from(new Uint16Array(n).fill(0x0005).buffer);

/** The signature value with `extra` added after its last element. */
function grown(value, extra) {
  const top = readTlv(value, 0);
  return der.seq(value.subarray(top.start, top.end), extra);
}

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

test('a value is read within its budgets: its bytes, and the elements one walk reads', () => {
  const value = sesSignature({ data: PNG });
  const padding = (total) => der.octets(Buffer.alloc(total - value.length - 16));
  const cases = [
    ['a few elements before the seal', der.seq(nulls(100), value), true],
    ['more elements before the seal than a walk reads', der.seq(nulls(LIMITS.derElements), value), false],
    ['padded to just under the byte budget', der.seq(value, padding(LIMITS.signatureBytes)), true],
    ['padded past the byte budget', der.seq(value, padding(LIMITS.signatureBytes + 64)), false],
    ['a sequence of a million and a half empty elements', der.seq(nulls(1_500_000)), false],
  ];
  for (const [name, bytes, found] of cases) assert.equal(findSealPicture(new Uint8Array(bytes))?.type, found ? 'png' : undefined, `picture: ${name}`);
  // the seal's name and signing time are read with the same budgets
  const described = [
    ['a value with a few elements after its last', grown(value, nulls(100)), true],
    ['a value with more elements after its last than a walk reads', grown(value, nulls(LIMITS.derElements)), false],
    ['a value past the byte budget', grown(value, padding(LIMITS.signatureBytes + 64)), false],
    ['a sequence of a million and a half empty elements', der.seq(nulls(1_500_000)), false],
  ];
  for (const [name, bytes, found] of described) assert.equal(readSignatureValue(new Uint8Array(bytes))?.seal.name, found ? '测试章' : undefined, `description: ${name}`);
});
