// Reads what an MP4 says of itself, from its boxes: the length (the movie header's duration) and,
// for each track, its handler (vide, soun), its sample entry (avc1, mp4a, Opus), for video its
// size and its colour description (the sample entry's colr box, where 1 stands for BT.709),
// and the timing of its samples: each one's step to the next in decode time (stts) and the
// offset from its decode time to the time it is shown (ctts, none when the box is missing).
// Enough to compare the page's MP4 with the native recorder's.
const CONTAINERS = new Set(['moov', 'trak', 'mdia', 'minf', 'stbl']);

function* boxes(bytes, from, to) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = from; at + 8 <= to;) {
    let size = view.getUint32(at);
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    let header = 8;
    if (size === 1) {
      size = Number(view.getBigUint64(at + 8));
      header = 16;
    } else if (size === 0) {
      size = to - at;
    }
    yield { type, start: at + header, end: at + size, view };
    at += size;
  }
}

// Each sample's value from a table of (count, value) pairs, after a full box's version, flags
// and entry count.
function perSample(view, start, signed) {
  const values = [];
  for (let k = 0, at = start + 8; k < view.getUint32(start + 4); k++, at += 8) {
    const value = signed ? view.getInt32(at + 4) : view.getUint32(at + 4);
    for (let count = view.getUint32(at); count > 0; count--) values.push(value);
  }
  return values;
}

export function describeMp4(bytes) {
  const result = { seconds: 0, tracks: [] };
  let track = null;
  const walk = (from, to) => {
    for (const box of boxes(bytes, from, to)) {
      const { type, start, end, view } = box;
      if (type === 'mvhd') {
        const version = bytes[start];
        const timescale = view.getUint32(start + (version === 1 ? 20 : 12));
        const duration = version === 1 ? Number(view.getBigUint64(start + 24)) : view.getUint32(start + 16);
        result.seconds = duration / timescale;
      } else if (type === 'trak') {
        track = { decodeSteps: [], compositionOffsets: [] };
        result.tracks.push(track);
      } else if (type === 'tkhd') {
        const version = bytes[start];
        const at = start + (version === 1 ? 88 : 76);
        track.width = view.getUint32(at) / 65536;
        track.height = view.getUint32(at + 4) / 65536;
      } else if (type === 'mdhd') {
        track.timescale = view.getUint32(start + (bytes[start] === 1 ? 20 : 12));
      } else if (type === 'hdlr') {
        track.handler = String.fromCharCode(...bytes.subarray(start + 8, start + 12));
      } else if (type === 'stts') {
        track.decodeSteps = perSample(view, start, false);
      } else if (type === 'ctts') {
        // Version 1 offsets are signed.
        track.compositionOffsets = perSample(view, start, bytes[start] === 1);
      } else if (type === 'stsd') {
        track.codec = String.fromCharCode(...bytes.subarray(start + 12, start + 16));
        // A video sample entry's boxes follow its 78 bytes of fields.
        if (track.codec === 'avc1') {
          // The picture's coded size, past the entry's reserved and predefined fields.
          track.codedWidth = view.getUint16(start + 8 + 8 + 24);
          track.codedHeight = view.getUint16(start + 8 + 8 + 26);
          walk(start + 8 + 8 + 78, start + 8 + view.getUint32(start + 8));
        }
      } else if (type === 'pasp') {
        track.pixelAspect = [view.getUint32(start), view.getUint32(start + 4)];
      } else if (type === 'colr' && String.fromCharCode(...bytes.subarray(start, start + 4)) === 'nclx') {
        track.colour = {
          primaries: view.getUint16(start + 4), transfer: view.getUint16(start + 6),
          matrix: view.getUint16(start + 8), fullRange: (bytes[start + 10] & 0x80) !== 0,
        };
      }
      if (CONTAINERS.has(type)) walk(start, end);
    }
  };
  walk(0, bytes.length);
  return result;
}
