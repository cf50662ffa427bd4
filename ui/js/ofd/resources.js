// Drawing resources of an OFD document beyond fonts and media: colour spaces, drawing
// parameters, composite graphic units, the formats that media declare, and the template pages of the common data.

import { attr, collect, deepText, first, resolvePath } from './xml.js';

export function emptyResources() {
  return { colorSpaces: new Map(), drawParams: new Map(), units: new Map(), mediaFormats: new Map() };
}

/** Adds the colour spaces, drawing parameters and composite units of a resource file. */
export function addResources(res, into) {
  for (const el of collect(res.root, 'ColorSpace')) into.colorSpaces.set(attr(el, 'ID'), el);
  for (const el of collect(res.root, 'DrawParam')) into.drawParams.set(attr(el, 'ID'), el);
  for (const el of collect(res.root, 'CompositeGraphicUnit')) into.units.set(attr(el, 'ID'), el);
  for (const el of collect(res.root, 'MultiMedia')) {
    if (attr(el, 'Format')) into.mediaFormats.set(attr(el, 'ID'), attr(el, 'Format'));
  }
}

/** Template pages by ID: { path, zOrder }. */
export function readTemplates(common, rootDir) {
  const templates = new Map();
  for (let el = common?.firstElementChild; el; el = el.nextElementSibling) {
    if (el.localName !== 'TemplatePage') continue;
    const loc = attr(el, 'BaseLoc') || deepText(first(el, 'BaseLoc'));
    if (loc) templates.set(attr(el, 'ID'), { path: resolvePath(rootDir, loc), zOrder: attr(el, 'ZOrder') });
  }
  return templates;
}
