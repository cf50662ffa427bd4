// What an independent reader (Python's zipfile) finds in a ZIP archive: per entry its name,
// whether its stored CRC matches its bytes, and for PNG entries the image's width and height.
import { execFileSync } from 'node:child_process';

const SCRIPT = `
import json, struct, sys, zipfile, zlib
z = zipfile.ZipFile(sys.argv[1])
rows = []
for i in z.infolist():
    data = z.read(i)
    size = list(struct.unpack('>II', data[16:24])) if data[1:4] == b'PNG' else []
    rows.append([i.filename, i.CRC == zlib.crc32(data), *size])
print(json.dumps(rows, ensure_ascii=False))
`;

/** [[name, crcMatches, width?, height?], ...] in the archive's order. */
export function zipListing(file) {
  return JSON.parse(execFileSync('python3', ['-c', SCRIPT, file], { encoding: 'utf8' }));
}
