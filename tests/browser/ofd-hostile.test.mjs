// Hostile packages: markup, quotes, script addresses and entity tricks in text, bookmark
// names and attributes end up as plain text or numbers; nothing runs, nothing is injected.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ofdFixture, pageXml, textObject, pathObject, imageObject, tinyPng } from '../support/ofd-fixture.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

let ctx;
before(async () => { ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

const EVIL = '<img src=x onerror="window.__pwned=1"><script>window.__pwned=1</script>"\'&amp;';

test('text, names and attribute values of a hostile package stay inert', async () => {
  const objects = [
    textObject({ text: EVIL, attrs: 'Font="1" Size="4&quot; onload=&quot;window.__pwned=1"', inner: '<ofd:FillColor Value="javascript:alert(1)"/>' }),
    textObject({ text: '<b>', x: '1&quot;/&gt;&lt;script&gt;', code: 'DeltaX="g 2 &lt;svg onload=x&gt;"' }),
    pathObject({ attrs: 'LineWidth="1&quot; onmouseover=&quot;x" Cap="round&quot; onload=&quot;window.__pwned=1" DashPattern="1 &lt;x&gt;"', inner: '<ofd:StrokeColor Value="#ff0000&quot; onload=&quot;x"/>' }),
    imageObject({ resource: 'javascript:alert(1)' }),
    imageObject({ resource: 5, attrs: 'CTM="1 0 0 1 0 0&quot;&gt;&lt;script&gt;"' }),
  ].join('');
  const doctype = '<?xml version="1.0"?><!DOCTYPE ofd:Page [<!ENTITY boom "&#60;script&#62;window.__pwned=1&#60;/script&#62;">]>';
  const page = pageXml(objects + textObject({ text: '' }).replace('></ofd:TextCode>', '>&boom;</ofd:TextCode>')).replace(/^<\?xml[^>]*\?>/, doctype);
  const bytes = ofdFixture({
    pages: [page],
    fonts: [{ id: 1, name: '"><script>window.__pwned=1</script>' }],
    images: { 5: tinyPng(), 'javascript:alert(1)': { file: 'javascript:alert(1).png', data: tinyPng() } },
    bookmarks: [{ name: '<img src=x onerror="window.__pwned=1">第一章', page: 1 }],
  });
  const url = ctx.serve(bytes);
  const r = await ctx.page.evaluate(async (url) => {
    const doc = await openDoc(url);
    const svg = await ofd.renderPage(doc, 0);
    const host = document.createElement('div');
    host.appendChild(svg);
    document.body.appendChild(host);
    await new Promise((ok) => setTimeout(ok, 200));
    const html = new XMLSerializer().serializeToString(svg);
    const all = [...svg.querySelectorAll('*')];
    const out = {
      pwned: window.__pwned === 1,
      scripts: svg.querySelectorAll('script, img, foreignObject').length,
      handlers: all.flatMap((el) => [...el.attributes].map((a) => a.name)).filter((n) => /^on/i.test(n)),
      hrefs: all.filter((el) => el.tagName === 'image').map((el) => el.getAttribute('href').slice(0, 5)),
      texts: [...svg.querySelectorAll('text')].map((t) => t.textContent),
      fills: [...svg.querySelectorAll('text')].map((t) => t.getAttribute('fill')),
      sizes: [...svg.querySelectorAll('text')].map((t) => t.getAttribute('font-size')),
      xs: [...svg.querySelectorAll('text')].map((t) => t.getAttribute('x')),
      path: ['stroke', 'stroke-width', 'stroke-dasharray'].map((k) => svg.querySelector('path').getAttribute(k)),
      outline: (await ofd.readOutline(doc))[0].title,
      reparsed: new DOMParser().parseFromString(html, 'image/svg+xml').querySelectorAll('script').length,
    };
    host.remove();
    return out;
  }, url);
  assert.equal(r.pwned, false);
  assert.deepEqual([r.scripts, r.handlers, r.reparsed], [0, [], 0]);
  assert.deepEqual(r.hrefs, ['blob:', 'blob:'], 'only our own blob: URLs');
  assert.equal(r.texts[0], '<img src=x onerror="window.__pwned=1"><script>window.__pwned=1</script>"\'&amp;');
  assert.equal(r.texts[1], '<b>');
  // The entity expands to markup inside the page file; only its text is drawn.
  assert.equal(r.texts[2], 'window.__pwned=1');
  assert.deepEqual([r.fills[0], r.sizes[0]], ['#000000', '4']);
  assert.match(r.xs[1], /^1 [\d.]+ [\d.]+$/);
  assert.deepEqual(r.path, ['#000000', '1', null]);
  assert.equal(r.outline, '<img src=x onerror="window.__pwned=1">第一章');
});
