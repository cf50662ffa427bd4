// Stand-in fonts for the vector PDF: how often the system is asked. Every question is a
// search of the system's fonts through the host, and a CJK font file is some 20 MB.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { buildTtf } from '../../tools/lib/ttf-build.mjs';
import { sampleGlyphs } from '../../tools/lib/sample-glyphs.mjs';
import { FontSet } from '../../ui/js/exporter/vector/fonts/font-set.js';
import { hostSystemFonts } from '../../ui/js/exporter/vector/fonts/system-font.js';

const glyphs = sampleGlyphs();
const only = (chars) => Object.fromEntries([...chars].map((ch) => [ch, glyphs[ch]]));
const DIGITS = buildTtf(only('0123456789'), { psName: 'Digits' });
const HAN = buildTtf(only('一二三十上土工干王中山日'), { psName: 'Han' });

test('characters the named fonts lack are drawn by a stand-in already found, the system asked once', async () => {
  const asked = [];
  const systemFont = async ({ family, text }) => {
    asked.push(`${family}|${text}`);
    if (family === '宋体') return { bytes: DIGITS, index: 0, id: 'digits' };
    if (/[一-鿿]/.test(text)) return { bytes: HAN, index: 0, id: 'han' };
    return undefined;
  };
  let ref = 1;
  const fonts = new FontSet({ reserve: () => ref++ }, { embedded: () => undefined, systemFont });
  const [digits] = await fonts.candidates('"宋体", serif', '318.00');
  const faces = [];
  for (const ch of '中山日中工€€') faces.push((await fonts.standInFor(ch))[0]?.face.postscriptName);
  assert.equal(digits.face.postscriptName, 'Digits');
  assert.deepEqual(faces, ['Han', 'Han', 'Han', 'Han', 'Han', undefined, undefined]);
  assert.deepEqual(asked, ['宋体|318.00', '|中', '|€']);
});

afterEach(() => { delete globalThis.HostBridge; });

test("the host's answers and font files serve every export of the session; a failed read is tried again", async () => {
  const calls = [];
  let failRead = true;
  globalThis.HostBridge = {
    invoke: async (name, args) => {
      calls.push(`${name} ${args.path ?? `${args.family}|${args.text}`}`);
      if (name === 'system_font') return { path: args.family === '楷体' ? '/fonts/kai.ttf' : '/fonts/han.ttf', index: 0 };
      if (failRead && args.path === '/fonts/kai.ttf') { failRead = false; throw new Error('读取失败'); }
      return HAN;
    },
  };
  const warn = console.warn;
  console.warn = () => {};
  try {
    const results = [];
    for (const request of [{ family: '', text: '中' }, { family: '楷体', text: '中' }]) {
      for (let run = 0; run < 2; run++) results.push(await hostSystemFonts()(request)); // a new provider per export
    }
    assert.deepEqual(results.map((r) => r?.id), ['/fonts/han.ttf#0', '/fonts/han.ttf#0', undefined, '/fonts/kai.ttf#0']);
    assert.equal(results[0].bytes, results[1].bytes);
  } finally {
    console.warn = warn;
  }
  assert.deepEqual(calls, ['system_font |中', 'read_file /fonts/han.ttf', 'system_font 楷体|中', 'read_file /fonts/kai.ttf', 'read_file /fonts/kai.ttf']);
});
