// UTC time texts shown in the user's zone with its offset: whole and half-hour offsets on
// both sides of UTC, summer time, a day crossed, and texts that are not UTC times.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { localTime } from '../../ui/js/app/local-time.js';

const zone = process.env.TZ;
after(() => { if (zone === undefined) delete process.env.TZ; else process.env.TZ = zone; });

test('a UTC time reads in the local zone with the offset in force at that moment', () => {
  const cases = [
    ['Asia/Shanghai', '2020-08-05 14:03:11', '2020-08-05 22:03:11（UTC+08:00）'],
    ['UTC', '2020-08-05 14:03:11', '2020-08-05 14:03:11（UTC+00:00）'],
    ['Asia/Kolkata', '2020-12-31 20:00:00', '2021-01-01 01:30:00（UTC+05:30）'],
    ['America/St_Johns', '2020-08-05 01:00:00', '2020-08-04 22:30:00（UTC-02:30）'],
    ['America/St_Johns', '2020-01-05 01:00:00', '2020-01-04 21:30:00（UTC-03:30）'],
    ['Europe/Berlin', '2021-03-28 00:59:59', '2021-03-28 01:59:59（UTC+01:00）'],
    ['Europe/Berlin', '2021-03-28 01:00:00', '2021-03-28 03:00:00（UTC+02:00）'],
  ];
  for (const [tz, utc, expected] of cases) {
    process.env.TZ = tz;
    assert.equal(localTime(utc), expected, `${tz} ${utc}`);
  }
});

test('texts that are not UTC times of that form stay as written', () => {
  process.env.TZ = 'Asia/Shanghai';
  for (const text of ['20221031', '2022-10-31', '2020-02-30 00:00:00', '2020-01-01 24:00:00', '2020-01-01T00:00:00Z', '']) {
    assert.equal(localTime(text), text, text);
  }
});
