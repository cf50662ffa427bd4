// The OFD engine: parsing packages into Documents and drawing their pages as SVG.

export { parseOfd } from './ofd/parser.js';
export { renderPage, MM2PX } from './ofd/render.js';
export { pageSizeMM, readPageArea, PAGES_READ_AT_OPEN } from './ofd/areas.js';
export { parseDelta } from './ofd/text.js';
export { abbrToPathD } from './ofd/path.js';
export { parseXml, first, collect, deepText, attr, num, nums, parseBox, dirOf, resolvePath } from './ofd/xml.js';
export { loadFonts, rebuildSfnt, patchCmap, buildFontCSS } from './ofd/fonts.js';
export { releaseDocument } from './ofd/lifecycle.js';
export { unverifiedReport } from './ofd/signature-listing.js';
export { trustWarnings } from './ofd/package-trust.js';
export { ofdPageText } from './ofd/page-text.js';
export { readOutline } from './ofd/outlines.js';
