// Module `exporter`: page rasters off screen, the whole-document exports, the two
// writers (image-only PDF and stored ZIP) that they use, and the vector PDF writer of OFD.
export { buildPdfBlob, pdfPieces, pdfStreamWriter, mmToPtText, MAX_PDF_BYTES } from './exporter/pdf-writer.js';
export { buildZipBlob, zipPieces, zipStreamWriter, dosDateTime } from './exporter/zip-writer.js';
export { crc32, CRC_TABLE } from './exporter/crc32.js';
export { base64ToBytes, canvasToJpegBytes, canvasToPngBytes } from './exporter/base64.js';
export { ofdPageCanvas, pdfPageCanvas, isTurned } from './exporter/rasterize.js';
export { exportDocAsPdf, exportDocAsPngZip, exportDocAsPngFiles, intoSink, MSG_NO_RAW_PDF } from './exporter/export-doc.js';
export { encodeCanvas } from './exporter/encode.js';
export { memorySink } from './exporter/sink.js';
export { hostSaveSink, piecesToBase64 } from './exporter/host-sink.js';
export { exportOfdVectorPdf, ofdVectorPdfBlob } from './exporter/vector/document.js';
