// Image XObjects of an export, one per picture (and mask): JPEG data passed through as it
// is, other pictures decoded and written as Flate-compressed samples with their alpha as
// a soft mask. Each is written once and shared by every page that shows it.
import { deflate } from './deflate.js';
import { jpegInfo } from '../../ofd/image-size.js';

async function decodePixels(blob, width, height) {
  const bitmap = await createImageBitmap(blob, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  const w = width ?? bitmap.width;
  const h = height ?? bitmap.height;
  const canvas = new OffscreenCanvas(w, h);
  const g = canvas.getContext('2d');
  g.drawImage(bitmap, 0, 0, w, h);
  bitmap.close();
  return { width: w, height: h, data: g.getImageData(0, 0, w, h).data };
}

function split({ width, height, data }) {
  const rgb = new Uint8Array(width * height * 3);
  const alpha = new Uint8Array(width * height);
  let opaque = true;
  for (let p = 0, q = 0; p < width * height; p++, q += 4) {
    rgb[3 * p] = data[q];
    rgb[3 * p + 1] = data[q + 1];
    rgb[3 * p + 2] = data[q + 2];
    alpha[p] = data[q + 3];
    if (data[q + 3] !== 255) opaque = false;
  }
  return { rgb, alpha: opaque ? null : alpha };
}

/** Luminance (0–255) of decoded pixels, as a luminance mask reads them. */
function luminance({ width, height, data }) {
  const out = new Uint8Array(width * height);
  for (let p = 0, q = 0; p < out.length; p++, q += 4) {
    out[p] = Math.round((0.2125 * data[q] + 0.7154 * data[q + 1] + 0.0721 * data[q + 2]) * (data[q + 3] / 255));
  }
  return out;
}

export class ImageSet {
  constructor(file) {
    this.file = file;
    this.written = new Map();
  }

  async bytesOf(href) {
    const res = await fetch(href);
    if (!res.ok) throw new Error(`图像无法读取：${href}`);
    return new Blob([await res.arrayBuffer()], { type: res.headers.get('content-type') ?? '' });
  }

  async gray(width, height, samples) {
    const ref = this.file.reserve();
    await this.file.stream(ref, `/Type /XObject /Subtype /Image /Width ${width} /Height ${height} /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode`, await deflate(samples));
    return ref;
  }

  /** The image's XObject number, writing it on first use; null when it cannot be decoded. */
  image(href, maskHref) {
    const key = `${href}\n${maskHref ?? ''}`;
    if (!this.written.has(key)) {
      const job = this.write(href, maskHref).catch((err) => {
        console.warn('对象渲染失败', 'ImageObject', String(err?.message ?? err));
        return null;
      });
      this.written.set(key, job);
    }
    return this.written.get(key);
  }

  async write(href, maskHref) {
    const blob = await this.bytesOf(href);
    const bytes = new Uint8Array(await blob.arrayBuffer());
    const jpeg = jpegInfo(bytes);
    const pixels = await decodePixels(blob);
    const mask = maskHref ? luminance(await decodePixels(await this.bytesOf(maskHref), pixels.width, pixels.height)) : null;
    // A JPEG is passed through when the decoded picture has the same size (no turn by
    // its Exif data) and a colour space PDF reads directly.
    const passJpeg = jpeg && (jpeg.components === 1 || jpeg.components === 3)
      && jpeg.width === pixels.width && jpeg.height === pixels.height;
    const { rgb, alpha } = split(pixels);
    let soft = alpha;
    if (mask) soft = alpha ? alpha.map((a, i) => Math.round((a * mask[i]) / 255)) : mask;
    const smask = soft ? ` /SMask ${await this.gray(pixels.width, pixels.height, soft)} 0 R` : '';
    const ref = this.file.reserve();
    const common = `/Type /XObject /Subtype /Image /Width ${pixels.width} /Height ${pixels.height} /BitsPerComponent 8${smask}`;
    if (passJpeg) {
      const space = jpeg.components === 1 ? '/DeviceGray' : '/DeviceRGB';
      await this.file.stream(ref, `${common} /ColorSpace ${space} /Filter /DCTDecode`, bytes);
    } else {
      await this.file.stream(ref, `${common} /ColorSpace /DeviceRGB /Filter /FlateDecode`, await deflate(rgb));
    }
    return ref;
  }
}
