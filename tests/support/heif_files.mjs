// HEIC files for the tests that check the page's HEIC decoder against the native converter: made
// by libvips' own saver (vips copy to .heic, from libvips-tools, with libheif's HEVC encoder), and
// turned or mirrored by the transformations a camera writes (irot, imir), which that saver does
// not write: added here to the primary image's properties, box by box.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

// The picture file at source saved as a HEIC at file, with vips heifsave's options as the file
// name's suffix takes them ('Q=60'). Returns its bytes.
export function saveHeic(source, file, options = '') {
  execFileSync('vips', ['copy', source, options ? `${file}[${options}]` : file]);
  return readFileSync(file);
}

// The boxes in bytes[from, to): { type, start, headerSize, end }.
function boxes(bytes, from = 0, to = bytes.length) {
  const found = [];
  for (let at = from; at + 8 <= to;) {
    const size = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    if (size < 8 || at + size > to) throw new Error(`a box ${type} of ${size} bytes at ${at}`);
    found.push({ type, start: at, headerSize: 8, end: at + size });
    at += size;
  }
  return found;
}

const box = (type, payload) => {
  const header = Buffer.alloc(8);
  header.writeUInt32BE(8 + payload.length);
  header.write(type, 4, 'latin1');
  return Buffer.concat([header, payload]);
};

// The file with properties (plain boxes, as { type, payload }) added to its primary image, in
// that order: libheif applies them in the order the image lists them. Every box that holds them
// grows, and the file offsets of the items' data (iloc) move on by as much.
export function withTransformations(bytes, properties) {
  const file = Buffer.from(bytes);
  const top = boxes(file);
  const meta = top.find((b) => b.type === 'meta');
  const children = boxes(file, meta.start + 12, meta.end);
  const child = (type) => children.find((b) => b.type === type);
  const pitm = child('pitm');
  const primary = file[pitm.start + 8] === 0 ? file.readUInt16BE(pitm.start + 12) : file.readUInt32BE(pitm.start + 12);
  const iprp = child('iprp');
  const inner = boxes(file, iprp.start + 8, iprp.end);
  const ipco = inner.find((b) => b.type === 'ipco');
  const ipma = inner.find((b) => b.type === 'ipma');
  const first = boxes(file, ipco.start + 8, ipco.end).length + 1;
  const added = properties.map(({ type, payload }) => box(type, Buffer.from(payload)));
  const newIpco = box('ipco', Buffer.concat([file.subarray(ipco.start + 8, ipco.end), ...added]));

  // ipma: each item's associations, one byte each (7-bit index) unless flags say two.
  const version = file[ipma.start + 8];
  const wide = (file.readUInt32BE(ipma.start + 8) & 1) === 1;
  const parts = [file.subarray(ipma.start + 8, ipma.start + 16)];
  let at = ipma.start + 16;
  for (let entry = file.readUInt32BE(ipma.start + 12); entry > 0; --entry) {
    const idSize = version < 1 ? 2 : 4;
    const id = idSize === 2 ? file.readUInt16BE(at) : file.readUInt32BE(at);
    const count = file[at + idSize];
    const associations = file.subarray(at + idSize + 1, at + idSize + 1 + count * (wide ? 2 : 1));
    at += idSize + 1 + associations.length;
    if (id !== primary) {
      parts.push(file.subarray(at - idSize - 1 - associations.length, at));
      continue;
    }
    const more = added.map((_, k) => {
      const index = first + k;
      if (wide) return Buffer.from([0x80 | (index >> 8), index & 255]);
      return Buffer.from([0x80 | index]);
    });
    const head = Buffer.from(file.subarray(at - idSize - 1 - associations.length, at - associations.length));
    head[idSize] = count + added.length;
    parts.push(head, associations, ...more);
  }
  const newIpma = box('ipma', Buffer.concat(parts));
  const newIprp = box('iprp', Buffer.concat(inner.map((b) =>
    (b === ipco ? newIpco : b === ipma ? newIpma : file.subarray(b.start, b.end)))));
  const grown = newIprp.length - (iprp.end - iprp.start);

  // iloc: data stored in the file (construction method 0) after the meta box moves on.
  const iloc = Buffer.from(file.subarray(child('iloc').start, child('iloc').end));
  const ilocVersion = iloc[8];
  const offsetSize = iloc[12] >> 4, lengthSize = iloc[12] & 15, baseSize = iloc[13] >> 4;
  const indexSize = ilocVersion >= 1 ? iloc[13] & 15 : 0;
  const read = (where, size) => (size === 0 ? 0 : size === 4 ? iloc.readUInt32BE(where) : Number(iloc.readBigUInt64BE(where)));
  const write = (where, size, value) => {
    if (size === 4) iloc.writeUInt32BE(value, where);
    else if (size === 8) iloc.writeBigUInt64BE(BigInt(value), where);
  };
  let p = 14;
  const items = ilocVersion < 2 ? iloc.readUInt16BE(p) : iloc.readUInt32BE(p);
  p += ilocVersion < 2 ? 2 : 4;
  for (let item = 0; item < items; ++item) {
    p += ilocVersion < 2 ? 2 : 4;
    let method = 0;
    if (ilocVersion >= 1) {
      method = iloc.readUInt16BE(p) & 15;
      p += 2;
    }
    p += 2;  // data reference index
    const basePlace = p;
    const base = read(p, baseSize);
    p += baseSize;
    const extents = iloc.readUInt16BE(p);
    p += 2;
    if (method === 0 && baseSize > 0 && base > meta.start) write(basePlace, baseSize, base + grown);
    for (let e = 0; e < extents; ++e) {
      p += indexSize;
      const offset = read(p, offsetSize);
      if (method === 0 && baseSize === 0 && offset > meta.start) write(p, offsetSize, offset + grown);
      p += offsetSize + lengthSize;
    }
  }
  const newMeta = Buffer.concat([file.subarray(meta.start, meta.start + 12), ...children.map((b) =>
    (b === iprp ? newIprp : b.type === 'iloc' ? iloc : file.subarray(b.start, b.end)))]);
  newMeta.writeUInt32BE(newMeta.length, 0);
  return Buffer.concat(top.map((b) => (b === meta ? newMeta : file.subarray(b.start, b.end))));
}

// libheif's reading of them: irot turns by quarter turns anticlockwise; imir mirrors left to
// right (axis 1) or top to bottom (axis 0).
export const rotation = (quarterTurns) => ({ type: 'irot', payload: [quarterTurns & 3] });
export const mirror = (axis) => ({ type: 'imir', payload: [axis] });
