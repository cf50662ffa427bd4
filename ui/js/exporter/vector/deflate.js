// Flate (zlib) compression through the platform's compression stream.

/** The bytes compressed in the zlib format that PDF's FlateDecode reads. */
export async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}
