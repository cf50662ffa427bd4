// The bare window's page: page 1 of `doc` drawn `width` CSS pixels wide, with PDF.js as
// the program loads it (same options) or with the program's OFD engine, nothing else.
const channel = window.webkit.messageHandlers.trace;
const trace = (what) => channel.postMessage(JSON.stringify({ what, at: performance.timeOrigin + performance.now() }));
trace('page-script');

const params = new URLSearchParams(location.search);
const width = Number(params.get('width')) || 800;
const sheet = document.getElementById('sheet');
const bytes = async () => new Uint8Array(await (await fetch(params.get('doc'))).arrayBuffer());

async function drawPdf() {
  const lib = globalThis.pdfjsLib;
  lib.GlobalWorkerOptions.workerSrc = new URL('vendor/pdf.worker.min.js', location.href).href;
  trace('engine-loaded');
  const worker = new lib.PDFWorker();
  worker.promise.then(() => trace('worker-ready'));
  const pdf = await lib.getDocument({
    data: await bytes(),
    worker,
    cMapUrl: new URL('vendor/cmaps/', location.href).href,
    cMapPacked: true,
    standardFontDataUrl: new URL('vendor/standard_fonts/', location.href).href,
    isEvalSupported: false,
    useSystemFonts: true,
  }).promise;
  trace('document-parsed');
  const page = await pdf.getPage(1);
  const base = page.getViewport({ scale: 1 });
  const viewport = page.getViewport({ scale: (width * devicePixelRatio) / base.width });
  const canvas = document.createElement('canvas');
  canvas.width = Math.round(viewport.width);
  canvas.height = Math.round(viewport.height);
  canvas.style.width = `${width}px`;
  await page.render({ canvasContext: canvas.getContext('2d', { alpha: false }), viewport, background: '#ffffff' }).promise;
  sheet.append(canvas);
}

async function drawOfd() {
  const ofd = await import('./js/ofd.js');
  trace('engine-loaded');
  const doc = await ofd.parseOfd(await bytes());
  trace('document-parsed');
  const { w, h } = doc.pages[0];
  sheet.style.width = `${width}px`;
  sheet.style.height = `${(width * h) / w}px`;
  const svg = await ofd.renderPage(doc, 0, 0);
  svg.style.width = '100%';
  svg.style.height = '100%';
  sheet.append(svg);
}

await (params.get('kind') === 'ofd' ? drawOfd() : drawPdf());
trace('first-page-drawn');
