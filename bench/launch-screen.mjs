// The launch benchmark's screen: a virtual display (Xvfb) whose frame buffer is a file, read
// without asking the X server, and the moment a region of it settled on what it finally shows.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor } from '../tests/support/desktop.mjs';

/** Xvfb of `width`×`height` with its frame buffer in a file: { display, width, height, frame(), stop() }. */
export async function startFramebufferDisplay(width, height) {
  const dir = mkdtempSync(join(tmpdir(), 'lumvo-fb-'));
  const args = ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset', '-fbdir', dir];
  const proc = spawn('Xvfb', args, { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  let out = '';
  proc.stdio[3].on('data', (d) => { out += d; });
  const number = await waitFor(() => (/\d+\n/.test(out) ? out.trim() : null), 'Xvfb to start', 10000, 20);
  const file = join(dir, 'Xvfb_screen0');
  return {
    display: `:${number}`,
    width,
    height,
    /** The screen now, as { width, height, pixel(x, y) → [r, g, b] }. */
    frame: () => readXwd(readFileSync(file)),
    stop: async () => {
      if (proc.exitCode === null) {
        const exited = new Promise((r) => proc.once('exit', r));
        proc.kill('SIGTERM');
        await exited;
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

/** A 24/32-bit XWD image (the form Xvfb keeps its frame buffer in). */
export function readXwd(bytes) {
  const field = (i) => bytes.readUInt32BE(i * 4);
  const headerSize = field(0);
  const width = field(4);
  const height = field(5);
  const lsbFirst = field(7) === 0;
  const bytesPerPixel = field(11) / 8;
  const stride = field(12);
  const start = headerSize + field(19) * 12;
  return {
    width,
    height,
    pixel(x, y) {
      const at = start + y * stride + x * bytesPerPixel;
      return lsbFirst ? [bytes[at + 2], bytes[at + 1], bytes[at]] : [bytes[at + 1], bytes[at + 2], bytes[at + 3]];
    },
  };
}

/** The region's pixels, every `step`th in both directions, as one flat list of RGB. */
export function sampleRegion(frame, { x0, y0, x1, y1 }, step = 4) {
  const out = [];
  for (let y = y0; y < y1; y += step) for (let x = x0; x < x1; x += step) out.push(...frame.pixel(x, y));
  return Uint8Array.from(out);
}

/** The share of pixels (0–1) that differ visibly between two samples of one region. */
export function difference(a, b) {
  let differ = 0;
  for (let i = 0; i < a.length; i += 3) {
    if (Math.abs(a[i] - b[i]) > 24 || Math.abs(a[i + 1] - b[i + 1]) > 24 || Math.abs(a[i + 2] - b[i + 2]) > 24) differ++;
  }
  return differ / (a.length / 3);
}

/** The share of near-white pixels in a sample: a drawn page is mostly paper. */
export function paperShare(sample) {
  let white = 0;
  for (let i = 0; i < sample.length; i += 3) if (sample[i] > 235 && sample[i + 1] > 235 && sample[i + 2] > 235) white++;
  return white / (sample.length / 3);
}

/**
 * The time of the first sample from which on the region shows what the last sample shows
 * (within 1 % of its pixels), or null when the last one shows no page. Samples: [{ t, pixels }].
 */
export function settledAt(samples) {
  const last = samples.at(-1);
  if (!last || paperShare(last.pixels) < 0.3) return null;
  let since = last.t;
  for (let i = samples.length - 1; i >= 0 && difference(samples[i].pixels, last.pixels) < 0.01; i--) since = samples[i].t;
  return since;
}

/**
 * The width of the drawn page through (x, y): from there out to each side up to the first
 * 8 pixels in a row of one plain colour that is neither paper white nor ink (the stage
 * around the page, dark or light; ink is never that even for so long). A band of colour
 * across the page (a form's header) looks like the stage: see paperWidth.
 */
export function paperWidthAt(frame, x, y) {
  const stage = (px) => px.some((c) => c < 245) && px[0] + px[1] + px[2] > 20 && px.some((c) => c > 8);
  const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
  const edge = (dir) => {
    for (let at = x; at > 8 && at < frame.width - 9; at += dir) {
      const first = frame.pixel(at, y);
      if (!stage(first)) continue;
      let run = 1;
      while (run < 8 && same(frame.pixel(at + dir * run, y), first)) run++;
      if (run === 8) return at;
    }
    return x;
  };
  return Math.max(0, edge(1) - edge(-1) - 1);
}

/** The page's width across x at several heights from y0 to y1: the widest, which no band of colour cuts short. */
export function paperWidth(frame, x, y0, y1, rows = 9) {
  let widest = 0;
  for (let i = 0; i < rows; i++) widest = Math.max(widest, paperWidthAt(frame, x, Math.round(y0 + ((y1 - y0) * i) / (rows - 1))));
  return widest;
}

/**
 * Samples `region` every `everyMs` until `done()` holds, then `settleMs` more; returns the
 * samples with their times (ms since `t0`) and the last frame.
 */
export async function watchScreen(screen, region, t0, done, { everyMs = 100, settleMs = 1500, limitMs = 30000 } = {}) {
  const samples = [];
  let doneAt = null;
  let frame = null;
  for (;;) {
    const t = Date.now();
    frame = screen.frame();
    samples.push({ t: t - t0, pixels: sampleRegion(frame, region) });
    if (doneAt === null && done()) doneAt = Date.now();
    if ((doneAt !== null && Date.now() - doneAt >= settleMs) || Date.now() - t0 > limitMs) break;
    await new Promise((r) => setTimeout(r, Math.max(0, everyMs - (Date.now() - t))));
  }
  return { samples, frame, timedOut: doneAt === null };
}
