// The page view: placeholders, layout, rendering, zoom, rotation, spread and navigation.
export { pageSize, pageRotation, effectiveSize, pageStep, pageAt, rowWidthMM, rowHeightMM } from './pageview/geometry.js';
export { buildPagePlaceholders, layout, fitTextLayer, fitAllTextLayers } from './pageview/layout.js';
export { ensureVisible, ensurePage, pdfStale, attachTextLayer, freeFarPages } from './pageview/render.js';
export { setZoom, fitWidth, fitPage, refit, stageAvail } from './pageview/zoom.js';
export { rotatePage, rotateAllPages, resetRotation, applyRotation } from './pageview/rotation.js';
export { goPage, syncPageUi, applySpreadUi, toggleSpread, onScroll } from './pageview/navigation.js';
export { schedulePdf } from './pdf-queue.js';
