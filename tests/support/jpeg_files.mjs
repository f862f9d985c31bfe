// JPEG files for the tests and benchmarks that check the page's JPEG decoder against the native
// converter: made by libvips' own saver (vips jpegsave, from libvips-tools), and given an
// orientation tag as a camera writes one.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

// The picture file at source saved as a JPEG at file, quality 85; flags as vips jpegsave takes
// them (--interlace for progressive, --subsample-mode off for 4:4:4). Returns its bytes.
export function saveJpeg(source, file, flags = []) {
  execFileSync('vips', ['jpegsave', source, file, '--Q', '85', ...flags]);
  return readFileSync(file);
}

// The JPEG's bytes with an Exif block after its start whose first directory holds one orientation
// tag (1 to 8), in the byte order given ('II' little-endian, 'MM' big-endian).
export function withOrientation(jpeg, orientation, byteOrder = 'II') {
  const little = byteOrder === 'II';
  const tiff = Buffer.alloc(26);
  tiff.write(byteOrder, 0, 'latin1');
  const u16 = (value, at) => (little ? tiff.writeUInt16LE(value, at) : tiff.writeUInt16BE(value, at));
  const u32 = (value, at) => (little ? tiff.writeUInt32LE(value, at) : tiff.writeUInt32BE(value, at));
  u16(42, 2);
  u32(8, 4); // the first directory, straight after the header
  u16(1, 8); // of one entry: the tag, a SHORT
  u16(0x0112, 10);
  u16(3, 12);
  u32(1, 14);
  u16(orientation, 18);
  const block = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const length = Buffer.from([(block.length + 2) >> 8, (block.length + 2) & 255]);
  return Buffer.concat([jpeg.subarray(0, 2), Buffer.from([0xff, 0xe1]), length, block, jpeg.subarray(2)]);
}
