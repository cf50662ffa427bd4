// Module `exporter`: page rasters off screen and the two writers (image-only PDF and
// stored ZIP) that the export actions use.
export { buildPdfBlob, pdfPieces, mmToPtText, MAX_PDF_BYTES } from './exporter/pdf-writer.js';
export { buildZipBlob, zipPieces, dosDateTime } from './exporter/zip-writer.js';
export { crc32, CRC_TABLE } from './exporter/crc32.js';
export { base64ToBytes, canvasToJpegBytes, canvasToPngBytes } from './exporter/base64.js';
