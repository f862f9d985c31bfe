// TIFF files for the tests that check the page's TIFF decoder against the native converter: made
// by libvips' own saver (vips copy, from libvips-tools), and palette TIFFs, which it does not
// write, laid out here byte by byte.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

// The picture file at source saved as a TIFF at file, with vips tiffsave's options as the file
// name's suffix takes them ('compression=lzw', 'tile'). Returns its bytes.
export function saveTiff(source, file, options = '') {
  execFileSync('vips', ['copy', source, options ? `${file}[${options}]` : file]);
  return readFileSync(file);
}

// An uncompressed little-endian palette TIFF in one strip: indices (one a pixel, width x height)
// of `bits` bits (1, 2, 4 or 8), colours as [red, green, blue] in 16 bits, as the format stores
// them (a palette's old 8-bit form: values below 256).
export function paletteTiff(width, height, indices, colours, bits = 8) {
  const rowBytes = Math.ceil((width * bits) / 8);
  const pixels = Buffer.alloc(rowBytes * height);
  indices.forEach((index, k) => {
    const x = k % width;
    const bit = x * bits;
    pixels[Math.floor(k / width) * rowBytes + (bit >> 3)] |= index << (8 - bits - (bit & 7));
  });
  const map = Buffer.alloc(3 * 2 * (1 << bits));
  for (let c = 0; c < 3; ++c) {
    for (let k = 0; k < 1 << bits; ++k) map.writeUInt16LE(colours[k]?.[c] ?? 0, 2 * (c * (1 << bits) + k));
  }
  const entries = [
    [256, 4, 1, width], [257, 4, 1, height], [258, 3, 1, bits], [259, 3, 1, 1], [262, 3, 1, 3],
    [273, 4, 1, 'pixels'], [277, 3, 1, 1], [278, 4, 1, height], [279, 4, 1, pixels.length],
    [320, 3, map.length / 2, 'map'],
  ];
  const directory = 8;
  const directoryBytes = 2 + 12 * entries.length + 4;
  const mapAt = directory + directoryBytes;
  const pixelsAt = mapAt + map.length;
  const head = Buffer.alloc(pixelsAt);
  head.write('II', 0, 'latin1');
  head.writeUInt16LE(42, 2);
  head.writeUInt32LE(directory, 4);
  head.writeUInt16LE(entries.length, directory);
  entries.forEach(([tag, type, count, value], k) => {
    const at = directory + 2 + 12 * k;
    head.writeUInt16LE(tag, at);
    head.writeUInt16LE(type, at + 2);
    head.writeUInt32LE(count, at + 4);
    const offset = value === 'pixels' ? pixelsAt : value === 'map' ? mapAt : value;
    if (type === 3 && count === 1) head.writeUInt16LE(offset, at + 8);
    else head.writeUInt32LE(offset, at + 8);
  });
  map.copy(head, mapAt);
  return Buffer.concat([head, pixels]);
}
