// Streamed exports in Chromium: the bytes reach the sink while pages are still being made,
// the host sink sends them as Base64 chunks of a save session and commits once, and a
// failure or a cancel aborts the sink (nothing committed) for every export kind.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openBrowser, TEST_PAGE } from '../support/browser.mjs';
import { OFD_THREE_PAGES } from './exporter-fixtures.mjs';
import { ofdFixture, pageXml } from '../support/ofd-fixture.mjs';
import { zipListing } from '../support/zip-listing.mjs';

const SIX_PAGES = ofdFixture({ pages: Array.from({ length: 6 }, () => pageXml()) });

let ctx;
let dir;
before(async () => {
  ctx = await openBrowser({ mounts: { '/fx/three.ofd': { body: OFD_THREE_PAGES }, '/fx/six.ofd': { body: SIX_PAGES } } });
  await ctx.page.goto(ctx.url(TEST_PAGE));
  await ctx.page.evaluate(async () => {
    window.ex = await import('/ui/js/exporter.js');
    const { parseOfd } = await import('/ui/js/ofd.js');
    window.open = async (url) => parseOfd(new Uint8Array(await (await fetch(url)).arrayBuffer()));
    // A sink that logs what happens to it, with the page count reached at each write.
    window.loggingSink = (progress, failWrite) => {
      const log = [];
      return {
        log,
        write(bytes) {
          log.push(['write', progress.done, bytes.byteLength]);
          if (failWrite) throw new Error('写入文件失败：磁盘已满');
        },
        async close() { log.push(['close']); return 'closed'; },
        async abort() { log.push(['abort']); },
      };
    };
  });
  dir = mkdtempSync(join(tmpdir(), 'lumvo-stream-'));
});
after(async () => {
  await ctx?.close();
  rmSync(dir, { recursive: true, force: true });
});

test('pages reach the sink while later pages are still to be drawn, for the picture PDF and the PNG archive', async () => {
  const r = await ctx.page.evaluate(async () => {
    const doc = await open('/fx/six.ofd');
    const out = {};
    for (const kind of ['pdf', 'zip']) {
      const progress = { done: 0 };
      const sink = loggingSink(progress);
      const onProgress = (done) => { progress.done = done; };
      if (kind === 'pdf') await ex.exportDocAsPdf(doc, 'ofd', null, onProgress, { sink, ofdScale: 0.5 });
      else await ex.exportDocAsPngZip(doc, 'ofd', 'b', onProgress, { sink, ofdScale: 0.5 });
      const writes = sink.log.filter(([what]) => what === 'write');
      out[kind] = { firstWriteAt: writes.find(([, , n]) => n > 1000)[1], last: sink.log.at(-1)[0], aborts: sink.log.filter(([w]) => w === 'abort').length };
    }
    return out;
  });
  for (const kind of ['pdf', 'zip']) {
    assert.ok(r[kind].firstWriteAt < 6, `${kind}: a page image was written while page ${r[kind].firstWriteAt} of 6 was being made`);
    assert.deepEqual([r[kind].last, r[kind].aborts], ['close', 0], kind);
  }
});

test('the host sink streams a save session in Base64 chunks and commits once; the file is a valid PDF and ZIP', async () => {
  const r = await ctx.page.evaluate(async () => {
    const doc = await open('/fx/three.ofd');
    const out = {};
    for (const kind of ['pdf', 'zip']) {
      const calls = [];
      const invoke = async (name, args) => {
        calls.push([name, args]);
        return name === 'save_commit' ? '/saved/file' : null;
      };
      const sink = ex.hostSaveSink(invoke, { id: '4', path: '/saved/file' });
      const result = kind === 'pdf'
        ? (await ex.exportDocAsPdf(doc, 'ofd', null, () => {}, { sink })).blob
        : await ex.exportDocAsPngZip(doc, 'ofd', '报告', () => {}, { sink });
      out[kind] = {
        result,
        names: calls.map(([n, a]) => `${n}:${a.id}`),
        data: calls.filter(([n]) => n === 'save_write').map(([, a]) => a.data),
      };
    }
    // Five megabytes written a megabyte at a time go in more than one chunk, in order.
    const calls = [];
    const sink = ex.hostSaveSink(async (name, args) => { calls.push([name, args]); return name === 'save_commit' ? '/big' : null; }, { id: '9' });
    const big = Uint8Array.from({ length: 5 << 20 }, (_, i) => (i * 7 + (i >> 12)) & 255);
    for (let at = 0; at < big.length; at += 1 << 20) await sink.write(big.subarray(at, at + (1 << 20)));
    const result = await sink.close();
    out.big = { result, names: calls.map(([n, a]) => `${n}:${a.id}`), data: calls.filter(([n]) => n === 'save_write').map(([, a]) => a.data) };
    return out;
  });
  const expected = Buffer.from(Array.from({ length: 5 << 20 }, (_, i) => (i * 7 + (i >> 12)) & 255));
  assert.equal(r.big.result, '/big');
  assert.ok(r.big.data.length >= 2, `${r.big.data.length} chunks`);
  assert.ok(Buffer.concat(r.big.data.map((d) => Buffer.from(d, 'base64'))).equals(expected), 'the bytes, in order');
  assert.equal(r.big.names.at(-1), 'save_commit:9');
  for (const kind of ['pdf', 'zip']) {
    const { result, names, data } = r[kind];
    assert.equal(result, '/saved/file', kind);
    assert.equal(names.at(-1), 'save_commit:4', kind);
    assert.ok(names.slice(0, -1).every((n) => n === 'save_write:4') && data.length >= 1, `${kind}: ${names}`);
    const file = join(dir, `out.${kind}`);
    writeFileSync(file, Buffer.concat(data.map((d) => Buffer.from(d, 'base64'))));
    if (kind === 'pdf') execFileSync('qpdf', ['--check', file]);
    else assert.deepEqual(zipListing(file).map(([name]) => name), ['报告-第1页.png', '报告-第2页.png', '报告-第3页.png']);
  }
});

test('a failed write or a fired signal aborts the sink and nothing is closed, for every export kind', async () => {
  const r = await ctx.page.evaluate(async () => {
    const doc = await open('/fx/six.ofd');
    const runs = {
      pdf: (sink, signal, onProgress) => ex.exportDocAsPdf(doc, 'ofd', null, onProgress, { sink, signal, ofdScale: 0.5 }),
      zip: (sink, signal, onProgress) => ex.exportDocAsPngZip(doc, 'ofd', 'b', onProgress, { sink, signal, ofdScale: 0.5 }),
    };
    const out = [];
    for (const [kind, run] of Object.entries(runs)) {
      for (const how of ['write fails', 'cancelled at page 3']) {
        const progress = { done: 0 };
        const controller = new AbortController();
        const sink = loggingSink(progress, how === 'write fails');
        const onProgress = (done) => {
          progress.done = done;
          if (how.startsWith('cancelled') && done === 3) controller.abort();
        };
        const error = await run(sink, controller.signal, onProgress).then(() => null, (e) => [e.name, e.message]);
        out.push({ kind, how, error, ends: sink.log.filter(([w]) => w !== 'write').map(([w]) => w), reached: progress.done });
      }
    }
    return out;
  });
  for (const { kind, how, error, ends, reached } of r) {
    const label = `${kind}, ${how}`;
    assert.deepEqual(ends, ['abort'], label);
    if (how === 'write fails') assert.deepEqual(error, ['Error', '写入文件失败：磁盘已满'], label);
    else assert.deepEqual([error[0], reached], ['AbortError', 3], label);
  }
});
