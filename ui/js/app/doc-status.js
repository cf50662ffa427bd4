// The info-area lines of an opened document, composed once when the open completes.

/** A size in millimetres as a plain decimal without trailing zeros. */
export function formatMM(mm) {
  return String(Number((Number(mm) || 0).toFixed(2)));
}

/**
 * The size line: "页面尺寸不一" when a page differs from the first by more than 1 mm, else the
 * first page's size.
 */
function sizeLine(engine) {
  const n = engine.pageCount;
  if (!n) return '0×0 mm';
  const { w, h } = engine.pageSize(0);
  for (let i = 1; i < n; i++) {
    const p = engine.pageSize(i);
    if (Math.abs(p.w - w) > 1 || Math.abs(p.h - h) > 1) return '页面尺寸不一';
  }
  return `${formatMM(w)}×${formatMM(h)} mm`;
}

/**
 * The font note: fonts drawn from the package, then how many of them had to be completed
 * and how many packaged fonts could not be used and were replaced by system fonts.
 */
function fontNote(records) {
  const fonts = records.filter(Boolean);
  const embedded = fonts.filter((f) => f.embedded).length;
  const repaired = fonts.filter((f) => f.embedded && f.repaired).length;
  const replaced = fonts.filter((f) => f.file && !f.embedded && !f.noOutlines).length;
  const details = [repaired && `修复 ${repaired} 个`, replaced && `替换 ${replaced} 个`].filter(Boolean);
  return `内嵌字体 ${embedded} 个${details.length ? `（${details.join('，')}）` : ''}`;
}

/**
 * The pieces for `statusInfo` of an open engine: texts, and {text, warn} for a font warning
 * and for each of the engine's notes on what it left out.
 * An engine whose meta reports its fonts gets the font lines; the others say what draws them
 * and their title.
 */
export function docStatusPieces(engine, parseMs) {
  const meta = engine.meta ?? {};
  const head = `${engine.format} · 共 ${engine.pageCount} 页`;
  const ms = `解析 ${Math.round(parseMs)} ms`;
  const notes = (meta.notes ?? []).map((text) => ({ text, warn: true }));
  if (meta.fonts) {
    const warnings = [...(meta.fontWarnings ?? [])];
    return [
      head,
      sizeLine(engine),
      fontNote(meta.fonts),
      ms,
      warnings.length ? { text: `字体缺失：${warnings.join('、')}`, warn: true } : '字体完整',
      ...notes,
    ];
  }
  const title = String(meta.title ?? '');
  return [
    head,
    sizeLine(engine),
    ms,
    ...(meta.drawnWith ? [`${meta.drawnWith} 渲染`] : []),
    title ? `标题：${[...title].slice(0, 40).join('')}` : '可正常阅读',
    ...notes,
  ];
}
