// Seals: for every signature with stamp annotations, the seal picture carried in its
// signature value (or its seal file) drawn at each stamp's boundary on its page. Only the
// picture is shown; the signature is not verified.

import { admitPixels, declaredImageSize } from './image-size.js';
import { clippedGroup, rectClip } from './clips.js';
import { findSealPicture } from './der.js';
import { attr, collect, deepText, dirOf, first, parseBox, parseXml, resolvePath } from './xml.js';
import { svgEl, XLINK_NS } from './svg.js';
import { LIMITS } from '../limits.js';

const MAGIC = [
  [[0x89, 0x50, 0x4e, 0x47], 'image/png'], [[0xff, 0xd8], 'image/jpeg'], [[0x47, 0x49, 0x46], 'image/gif'],
  [[0x42, 0x4d], 'image/bmp'], [[0x50, 0x4b, 0x03, 0x04], 'ofd'],
];

function kindOf(picture) {
  const hit = MAGIC.find(([sig]) => sig.every((b, i) => picture.data[i] === b));
  return hit ? hit[1] : undefined;
}

async function readSignature(doc, path) {
  const text = await doc.zip.text(path);
  if (!text) throw new Error(`签名文件缺失：${path}`);
  const root = parseXml(text, path).documentElement;
  const dir = dirOf(path);
  const info = first(root, 'SignedInfo');
  const seal = first(info, 'Seal');
  return {
    id: path,
    type: 'Seal',
    stamps: collect(info, 'StampAnnot').map((s) => ({ pageRef: attr(s, 'PageRef'), box: parseBox(attr(s, 'Boundary')), clip: parseBox(attr(s, 'Clip')) })),
    sources: [resolvePath(dir, deepText(first(root, 'SignedValue'))), resolvePath(dir, deepText(first(seal, 'BaseLoc')))].filter(Boolean),
  };
}

/** Every signature: [{ id, type, stamps, sources }], read once per Document. */
export function signatureList(doc) {
  if (!doc.signatureList) {
    doc.signatureList = (async () => {
      const text = await doc.zip.text(doc.signaturesPath);
      if (!text) return [];
      const root = parseXml(text, doc.signaturesPath).documentElement;
      const dir = dirOf(doc.signaturesPath);
      const out = [];
      for (const sig of collect(root, 'Signature')) {
        const loc = resolvePath(dir, attr(sig, 'BaseLoc'));
        if (!loc) continue;
        try {
          const s = await readSignature(doc, loc);
          s.type = attr(sig, 'Type') || 'Seal';
          out.push(s);
        } catch (err) {
          console.error('对象渲染失败', 'Signature', String(err?.message ?? err));
        }
      }
      return out;
    })();
  }
  return doc.signatureList;
}

/**
 * The bytes of a signature value or seal file, or undefined when it is missing or cannot be
 * read within the budget (said on the console): the next source may still serve.
 */
export async function readSignatureFile(doc, path) {
  try {
    return await doc.zip.read(path, LIMITS.signatureBytes);
  } catch (err) {
    console.warn('签章数据', String(err?.message ?? err));
    return undefined;
  }
}

async function pictureOf(doc, sig) {
  for (const src of sig.sources) {
    const bytes = await readSignatureFile(doc, src);
    const picture = bytes && findSealPicture(bytes);
    if (picture) return picture;
  }
  throw new Error(`签章数据中没有印章图像：${sig.sources.join('、')}`);
}

// A seal that is itself an OFD package is drawn by this engine, without loading its fonts
// (which would displace the document's own faces).
async function ofdSealNode(doc, data) {
  const { readOfd } = await import('./parser.js');
  const { renderPage } = await import('./render.js');
  const sealDoc = await readOfd(data.slice());
  sealDoc.isSeal = true;
  (doc.sealDocs || (doc.sealDocs = [])).push(sealDoc);
  const svg = await renderPage(sealDoc, 0);
  svg.querySelector(':scope > rect')?.remove();
  return svg;
}

/** The seal's drawing for a signature: an image URL or an SVG element, made once per Document. */
function sealArt(doc, sig) {
  const cache = doc.sealCache || (doc.sealCache = new Map());
  if (!cache.has(sig.id)) {
    cache.set(sig.id, (async () => {
      const picture = await pictureOf(doc, sig);
      const kind = kindOf(picture) || (picture.type === 'ofd' ? 'ofd' : `image/${picture.type === 'jpg' ? 'jpeg' : picture.type}`);
      if (kind === 'ofd') return { svg: await ofdSealNode(doc, picture.data) };
      const size = declaredImageSize(picture.data);
      if (size) admitPixels(size.width, size.height);
      const url = URL.createObjectURL(new Blob([picture.data], { type: kind }));
      doc.imageURLCache.set(`seal:${sig.id}`, url);
      return { url };
    })());
    cache.get(sig.id).catch(() => cache.delete(sig.id));
  }
  return cache.get(sig.id);
}

function stampNode(art, box, rc) {
  const frame = { x: box.x, y: box.y, width: box.w, height: box.h, preserveAspectRatio: 'none' };
  if (art.svg) {
    const svg = art.svg.cloneNode(true);
    for (const [k, v] of Object.entries(frame)) svg.setAttribute(k, String(v));
    svg.removeAttribute('style');
    return svg;
  }
  const image = svgEl('image', { href: art.url, ...frame });
  image.setAttributeNS(XLINK_NS, 'xlink:href', art.url);
  return image;
}

/**
 * An invisible area over a drawn seal, marked with its signature's description file, that
 * takes clicks for the signature panel: the picture itself is mostly transparent.
 */
function hitArea(box, clip, sig) {
  const area = clip && clip.w > 0 && clip.h > 0 ? { x: box.x + clip.x, y: box.y + clip.y, w: clip.w, h: clip.h } : box;
  return svgEl('rect', {
    x: area.x, y: area.y, width: area.w, height: area.h, fill: 'none', 'pointer-events': 'all', class: 'ofd-seal', 'data-signature': sig.id,
  });
}

function clipped(node, box, clip, rc) {
  if (!clip || !(clip.w > 0 && clip.h > 0)) return node;
  return clippedGroup(node, rectClip(rc, box.x + clip.x, box.y + clip.y, clip.w, clip.h));
}

/** Draws the seals stamped on a page; a damaged signature is logged and skipped. */
export async function drawSeals(page, rc, container) {
  // A seal drawn from an embedded OFD shows its own page only, never seals of its own.
  if (!rc.doc.signaturesPath || rc.doc.isSeal) return;
  let list;
  try {
    list = await signatureList(rc.doc);
  } catch (err) {
    console.error('对象渲染失败', 'Signatures', String(err?.message ?? err));
    return;
  }
  for (const sig of list) {
    const stamps = sig.stamps.filter((s) => s.pageRef === page.id && s.box && s.box.w > 0 && s.box.h > 0);
    if (!stamps.length) continue;
    try {
      const art = await sealArt(rc.doc, sig);
      for (const s of stamps) container.append(clipped(stampNode(art, s.box, rc), s.box, s.clip, rc), hitArea(s.box, s.clip, sig));
    } catch (err) {
      console.error('对象渲染失败', 'Seal', String(err?.message ?? err));
    }
  }
}
