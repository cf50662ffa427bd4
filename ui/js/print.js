// Module `print`: preparing pages for print (one at a time, at print resolution) and
// printing them through the desktop host's print dialog or the browser's.
export { PRINT_DPI, A4, fitsHalfA4, canPrintTwoUp, progressText } from './print/plan.js';
export { preparePages } from './print/prepare.js';
export { engineSource, turnedSize } from './print/sources.js';
export { printWithHost } from './print/host-print.js';
export { printInBrowser } from './print/browser-print.js';
export { layOutSheets } from './print/sheets.js';
export { mountPrintSheets, unmountPrintSheets } from './print/print-dom.js';
