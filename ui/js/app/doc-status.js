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
  const embedded = fontRecords(doc.fonts).filter((f) => f && f.embedded).length;
  const warnings = [...(doc.fontWarnings ?? [])];
  return [
    `OFD · 共 ${n} 页`,
    sizeLine(doc),
    `内嵌字体 ${embedded} 个`,
    ms,
    warnings.length ? { text: `字体缺失：${warnings.join('、')}`, warn: true } : '字体完整',
  ];
}
