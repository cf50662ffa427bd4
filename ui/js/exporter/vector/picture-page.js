// A page written as a picture: the page raster as one JPEG over its media box, the form
// every page takes in the picture PDF, for a page the vector writer cannot say.
import { ofdPageCanvas } from '../rasterize.js';
import { canvasToJpegBytes } from '../base64.js';
import { n, PT_PER_MM } from './pdf-values.js';

const SCALE = 2;
const QUALITY = 0.92;

/** Writes the page's picture; yields its content text (in user units of `unit` points) and resources. */
export async function writePicturePage(file, doc, index, rotation, size, unit = 1) {
  const canvas = await ofdPageCanvas(doc, index, SCALE, rotation);
  const jpeg = canvasToJpegBytes(canvas, QUALITY);
  const { width, height } = canvas;
  canvas.width = 0;
  canvas.height = 0;
  const ref = file.reserve();
  await file.stream(ref, `/Type /XObject /Subtype /Image /Width ${width} /Height ${height} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode`, jpeg);
  const k = PT_PER_MM / unit;
  const content = `q\n${n(size.w * k)} 0 0 ${n(size.h * k)} 0 0 cm\n/Im0 Do\nQ\n`;
  return { content, resources: `<< /XObject << /Im0 ${ref} 0 R >> >>` };
}
