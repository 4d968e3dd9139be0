// A 16-bit grey PNG of heights, lowest 0 to highest 65535, as
// `orv --render FILE.png --heightmap` writes it. The browser's
// CompressionStream makes the zlib stream.
'use strict';

const orvPng = (() => {
  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });

  function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let k = 0; k < 4; k++) out[4 + k] = type.charCodeAt(k);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  }

  async function deflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // A Blob of the PNG of `heights` (rows top to bottom).
  async function encodeHeightmap(heights, columns, rows) {
    const { low, high } = orvRelief.findRange(heights);
    const scale = high > low ? 65535 / (high - low) : 0;
    const raw = new Uint8Array(rows * (1 + 2 * columns));
    for (let row = 0; row < rows; row++) {
      const start = row * (1 + 2 * columns);
      raw[start] = 0;
      for (let column = 0; column < columns; column++) {
        const h = heights[row * columns + column];
        const value = Number.isFinite(h) ? Math.round((h - low) * scale) : 0;
        raw[start + 1 + 2 * column] = value >> 8;
        raw[start + 2 + 2 * column] = value & 0xff;
      }
    }
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, columns);
    view.setUint32(4, rows);
    header[8] = 16; // bit depth
    header[9] = 0; // grey
    const signature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
    return new Blob([signature, chunk('IHDR', header), chunk('IDAT', await deflate(raw)), chunk('IEND', new Uint8Array())],
                    { type: 'image/png' });
  }

  return { encodeHeightmap };
})();
