// The real program's engine, WebKitGTK, with its own font sanitiser: corpus fonts that
// producers left incomplete (no cmap, a bare CFF program) load once completed, and a
// JBIG2 QR code is decoded through PDF.js.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { corpus } from '../support/paths.mjs';
import { runInWebKit, webkitSkip } from './pdf-webkit-run.mjs';

const skip = corpus('ofd') ? webkitSkip() : 'document corpus not found';

test('signout.ofd fonts and 1.ofd\'s JBIG2 QR code in WebKitGTK', { skip }, () => {
  const { result, output } = runInWebKit(async () => {
    const ofd = await import('./js/ofd.js');
    const open = async (name) => ofd.parseOfd(new Uint8Array(await (await fetch(`./__probe__/${name}`)).arrayBuffer()));
    const signout = await open('signout.ofd');
    const invoice = await open('invoice.ofd');
    const href = (await ofd.renderPage(invoice, 0)).querySelector('image').getAttribute('href');
    const img = new Image();
    img.src = href;
    await img.decode();
    return {
      fonts: [...signout.fonts.values()].filter((f) => f.file).map((f) => [f.id, f.embedded, Boolean(f.repaired)]),
      qr: [img.naturalWidth, img.naturalHeight],
    };
  }, { 'signout.ofd': readFileSync(join(corpus('ofd'), 'signout.ofd')), 'invoice.ofd': readFileSync(join(corpus('ofd'), '1.ofd')) });
  assert.deepEqual(result, {
    fonts: [['3', true, true], ['6', true, true], ['8', true, true], ['16', true, true], ['141', true, true]],
    qr: [100, 100],
  }, output.slice(-2000));
});
