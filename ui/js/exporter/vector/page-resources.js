// The resources one page's content names: fonts, images, transparency states and
// shadings, written into the page's resource dictionary.

export class PageResources {
  constructor() {
    this.fonts = new Map();
    this.images = new Map();
    this.states = new Map();
    this.shadings = [];
  }

  font(font) {
    this.fonts.set(font.resource, font.ref);
    return font.resource;
  }

  image(ref) {
    if (!this.images.has(ref)) this.images.set(ref, `Im${this.images.size + 1}`);
    return this.images.get(ref);
  }

  /** The name of the graphics state with fill alpha `fill` and stroke alpha `stroke`. */
  alpha(fill, stroke) {
    const key = `${fill.toFixed(3)} ${stroke.toFixed(3)}`;
    if (!this.states.has(key)) this.states.set(key, { name: `G${this.states.size + 1}`, fill, stroke });
    return this.states.get(key).name;
  }

  /** The name of a shading given as a PDF dictionary text. */
  shading(dict) {
    this.shadings.push(dict);
    return `Sh${this.shadings.length}`;
  }

  dictionary() {
    const parts = [];
    const refs = (map) => [...map].map(([k, v]) => `/${k} ${v} 0 R`).join(' ');
    if (this.fonts.size) parts.push(`/Font << ${refs(this.fonts)} >>`);
    if (this.images.size) parts.push(`/XObject << ${[...this.images].map(([ref, k]) => `/${k} ${ref} 0 R`).join(' ')} >>`);
    if (this.states.size) {
      const states = [...this.states.values()].map((s) => `/${s.name} << /Type /ExtGState /ca ${s.fill.toFixed(3)} /CA ${s.stroke.toFixed(3)} >>`);
      parts.push(`/ExtGState << ${states.join(' ')} >>`);
    }
    if (this.shadings.length) parts.push(`/Shading << ${this.shadings.map((d, i) => `/Sh${i + 1} ${d}`).join(' ')} >>`);
    return `<< ${parts.join(' ')} >>`;
  }
}
