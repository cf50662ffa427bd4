// The PDF adapter in WebKitGTK, the engine of the real program: with the page served
// under a custom scheme, PDF.js must run its worker in a real Worker (not parse on the
// page's thread) and draw and read a page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { corpus } from '../support/paths.mjs';
import { runInWebKit, webkitSkip } from './pdf-webkit-run.mjs';

const skip = corpus('pdf') ? webkitSkip() : 'document corpus not found';

test('tracemonkey.pdf in WebKitGTK: real worker, page drawn, text read', { skip }, () => {
  const { result, output } = runInWebKit(async () => {
    const pdf = await import('./js/pdf.js');
    const doc = await pdf.parsePdf(new Uint8Array(await (await fetch('./__probe__/doc.pdf')).arrayBuffer()));
    const port = doc.pdf._transport.messageHandler.comObj;
    const c = await pdf.renderPdfPage(doc, 0, 300);
    return { pages: doc.numPages, realWorker: port instanceof Worker, canvas: [c.width, c.height], text: (await pdf.getPdfText(doc, 0)).slice(0, 40) };
  }, { 'doc.pdf': readFileSync(join(corpus('pdf'), 'tracemonkey.pdf')) });
  assert.doesNotMatch(output, /fake worker/i);
  assert.deepEqual(result, { pages: 14, realWorker: true, canvas: [300, 388], text: 'Trace-based Just-in-Time Type Specializa' });
});
