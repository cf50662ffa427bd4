// The info-area lines of an opened document, composed once when the open completes.

/** A size in millimetres as a plain decimal without trailing zeros. */
export function formatMM(mm) {
  return String(Number((Number(mm) || 0).toFixed(2)));
}

function fontRecords(fonts) {
  if (!fonts) return [];
  return fonts instanceof Map ? [...fonts.values()] : Object.values(fonts);
}

/**
 * The size line: "页面尺寸不一" when a page differs from the first by more than 1 mm, else the
 * first page's size. Pages without a size of their own (OFD) have the Document's.
 */
function sizeLine(doc) {
  const pages = doc.pages.map((p) => (p && p.w ? p : { w: doc.pageW, h: doc.pageH }));
  if (!pages.length) return '0×0 mm';
  const { w, h } = pages[0];
  const mixed = pages.some((p) => Math.abs(p.w - w) > 1 || Math.abs(p.h - h) > 1);
  return mixed ? '页面尺寸不一' : `${formatMM(w)}×${formatMM(h)} mm`;
}

/**
 * The font note: fonts drawn from the package, then how many of them had to be completed
 * and how many packaged fonts could not be used and were replaced by system fonts.
 */
function fontNote(records) {
  const fonts = records.filter(Boolean);
  const embedded = fonts.filter((f) => f.embedded).length;
  const repaired = fonts.filter((f) => f.embedded && f.repaired).length;
  const replaced = fonts.filter((f) => f.file && !f.embedded).length;
  const details = [repaired && `修复 ${repaired} 个`, replaced && `替换 ${replaced} 个`].filter(Boolean);
  return `内嵌字体 ${embedded} 个${details.length ? `（${details.join('，')}）` : ''}`;
}

/** The pieces for `statusInfo`: texts, and {text, warn} for a font warning. */
export function docStatusPieces(doc, kind, parseMs) {
  const n = doc.pages.length;
  const ms = `解析 ${Math.round(parseMs)} ms`;
  if (kind === 'pdf') {
    const title = String(doc.meta?.Title ?? '');
    return [
      `PDF · 共 ${n} 页`,
      sizeLine(doc),
      ms,
      'pdf.js 渲染',
      title ? `标题：${[...title].slice(0, 40).join('')}` : '可正常阅读',
    ];
  }
  const warnings = [...(doc.fontWarnings ?? [])];
  return [
    `OFD · 共 ${n} 页`,
    sizeLine(doc),
    fontNote(fontRecords(doc.fonts)),
    ms,
    warnings.length ? { text: `字体缺失：${warnings.join('、')}`, warn: true } : '字体完整',
  ];
}
