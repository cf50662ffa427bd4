// The PDF file as it is written to an export sink: numbered objects written in any order,
// their byte offsets counted as they go, and the cross-reference table at the end. Small
// pieces are gathered into larger chunks before they reach the sink.

const CHUNK = 256 * 1024;
const HEADER = new Uint8Array([
  0x25, 0x50, 0x44, 0x46, 0x2d, 0x31, 0x2e, 0x37, 0x0a,
  0x25, 0xe2, 0xe3, 0xcf, 0xd3, 0x0a,
]);
const encoder = new TextEncoder();

export class PdfFile {
  constructor(sink) {
    this.sink = sink;
    this.offset = 0;
    this.offsets = [];
    this.count = 0;
    this.pending = [];
    this.pendingBytes = 0;
  }

  /** A new object number, to be written later. */
  reserve() {
    this.count += 1;
    return this.count;
  }

  async bytes(b) {
    this.offset += b.length;
    this.pending.push(b);
    this.pendingBytes += b.length;
    if (this.pendingBytes >= CHUNK) await this.flush();
  }

  text(s) {
    return this.bytes(encoder.encode(s));
  }

  async flush() {
    if (!this.pending.length) return;
    const pieces = this.pending;
    this.pending = [];
    this.pendingBytes = 0;
    const joined = pieces.length === 1 ? pieces[0] : joinBytes(pieces);
    await this.sink.write(joined);
  }

  start() {
    return this.bytes(HEADER);
  }

  /** Writes object `num` holding `value` (PDF text, e.g. a dictionary). */
  object(num, value) {
    this.offsets[num] = this.offset;
    return this.text(`${num} 0 obj\n${value}\nendobj\n`);
  }

  /** Writes stream object `num`: `entries` are the dictionary's other entries. */
  async stream(num, entries, data) {
    this.offsets[num] = this.offset;
    await this.text(`${num} 0 obj\n<< ${entries} /Length ${data.length} >>\nstream\n`);
    await this.bytes(data);
    await this.text('\nendstream\nendobj\n');
  }

  /** The cross-reference table and trailer; every reserved object must have been written. */
  async finish(root, info) {
    const x = this.offset;
    const size = this.count + 1;
    const lines = ['xref', `0 ${size}`, '0000000000 65535 f '];
    for (let n = 1; n <= this.count; n++) {
      const at = this.offsets[n];
      lines.push(at === undefined ? '0000000000 65535 f ' : `${String(at).padStart(10, '0')} 00000 n `);
    }
    const id = randomIdHex();
    const infoRef = info ? ` /Info ${info} 0 R` : '';
    lines.push('trailer', `<< /Size ${size} /Root ${root} 0 R${infoRef} /ID [<${id}> <${id}>] >>`, 'startxref', String(x), '%%EOF', '');
    await this.text(lines.join('\n'));
    await this.flush();
  }
}

function joinBytes(pieces) {
  const out = new Uint8Array(pieces.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of pieces) { out.set(p, at); at += p.length; }
  return out;
}

function randomIdHex() {
  const id = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(id, (b) => b.toString(16).padStart(2, '0')).join('');
}
