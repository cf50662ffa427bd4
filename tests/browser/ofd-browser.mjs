// Chromium set-up shared by the OFD engine's browser tests: the test page with the engine
// loaded as window.ofd / window.zip, and fixtures served from memory under /fx/.
import { openBrowser, TEST_PAGE } from '../support/browser.mjs';

/** Opens Chromium on the test page with the engine imported; serve(name, bytes) → URL path. */
export async function openOfdBrowser() {
  const ctx = await openBrowser();
  await ctx.page.goto(ctx.url(TEST_PAGE));
  await ctx.page.evaluate(async () => {
    window.ofd = await import('/ui/js/ofd.js');
    window.zip = await import('/ui/js/zip.js');
    window.bytesOf = async (url) => new Uint8Array(await (await fetch(url)).arrayBuffer());
    window.openDoc = async (url) => window.ofd.parseOfd(await window.bytesOf(url));
    window.failure = async (p) => { try { await p; return null; } catch (e) { return String(e?.message ?? e); } };
    // Puts a rendered page on the test page, 1 mm = 4 px, for pixel checks.
    window.show = async (svg) => {
      document.getElementById('shown')?.remove();
      svg.id = 'shown';
      svg.style.width = `${Number(svg.getAttribute('viewBox').split(' ')[2]) * 4}px`;
      svg.style.height = 'auto';
      document.body.style.margin = '0';
      document.body.appendChild(svg);
      await Promise.all([...svg.querySelectorAll('image')].map((i) => fetch(i.getAttribute('href')).catch(() => {})));
      await new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 100)));
    };
  });
  let n = 0;
  ctx.serve = (bytes, name = `f${n++}.ofd`) => {
    ctx.server.mounts[`/fx/${name}`] = { body: Buffer.from(bytes), type: 'application/octet-stream' };
    return `/fx/${name}`;
  };
  /** RGBA of the shown page (window.show) at points given in millimetres. */
  ctx.pixelsAt = async (points) => {
    const png = await ctx.page.locator('#shown').screenshot();
    return ctx.page.evaluate(async ({ b64, points }) => {
      const bmp = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
      const canvas = new OffscreenCanvas(bmp.width, bmp.height);
      const g = canvas.getContext('2d');
      g.drawImage(bmp, 0, 0);
      return points.map(([x, y]) => [...g.getImageData(Math.round(x * 4), Math.round(y * 4), 1, 1).data]);
    }, { b64: png.toString('base64'), points });
  };
  return ctx;
}
