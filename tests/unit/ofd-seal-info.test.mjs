// What signature values say about their seal and signing, read without checking: both SES
// versions, the time forms makers write, and values that are not SES signatures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readableTime, readSignatureValue } from '../../ui/js/ofd/seal-info.js';
import { der, sesSignature } from '../support/ofd-fixture.mjs';

const PNG = Buffer.from([0x89, 0x50, 0x4e, 0x47]);

test('times in UTCTime, GeneralizedTime and the texts makers write read as UTC, others stay as written', () => {
  const cases = [
    ['191218125346Z', '2019-12-18 12:53:46'],
    ['491231235959Z', '2049-12-31 23:59:59'],
    ['500101000000Z', '1950-01-01 00:00:00'],
    ['20240101000000Z', '2024-01-01 00:00:00'],
    ['20201010071120.123Z', '2020-10-10 07:11:20'],
    ['2020-01-25T07:31:56.377Z', '2020-01-25 07:31:56'],
    ['2021-05-19 20:53:44', '2021-05-19 20:53:44'],
    ['not a time', 'not a time'],
  ];
  for (const [text, expected] of cases) assert.equal(readableTime(text), expected, text);
});

test('signature values of both versions name their seal; other values are not taken for one', () => {
  for (const version of [1, 4]) {
    const info = readSignatureValue(new Uint8Array(sesSignature({ version, data: PNG })));
    assert.equal(info.version, version);
    assert.deepEqual([info.seal.name, info.seal.id, info.seal.validFrom, info.seal.validTo], ['测试章', 'seal-1', '2024-01-01 00:00:00', '2024-01-01 00:00:00']);
  }
  assert.equal(readSignatureValue(new Uint8Array(sesSignature({ version: 4, data: PNG }))).time, '2024-01-01 00:00:00');
  const pkcs7 = der.seq(der.tlv(0x06, [0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x07, 0x02]), der.tlv(0xa0, der.seq(der.int(1))));
  for (const bytes of [pkcs7, Buffer.from('garbage'), Buffer.alloc(0)]) assert.equal(readSignatureValue(new Uint8Array(bytes)), undefined);
});
