// 12-megapixel JPEGs painted by the browser for the page's benchmarks: 4000 x 3000, a landscape
// of gradients, discs and fine noise, one for each hue, as arrays of the files' bytes. The
// browser writes an sRGB colour profile into them; withoutColourProfile takes it out.
export function paintedJpegs(page, hues) {
  return page.evaluate(async (hues) => {
    const paint = async (hue) => {
      const canvas = new OffscreenCanvas(4000, 3000);
      const context = canvas.getContext('2d');
      const sky = context.createLinearGradient(0, 0, 0, 3000);
      sky.addColorStop(0, `hsl(${hue} 70% 25%)`);
      sky.addColorStop(1, `hsl(${hue + 60} 60% 75%)`);
      context.fillStyle = sky;
      context.fillRect(0, 0, 4000, 3000);
      for (let k = 0; k < 400; ++k) {
        context.fillStyle = `hsl(${(hue + k * 37) % 360} 70% ${20 + (k * 13) % 60}%)`;
        context.beginPath();
        context.arc((k * 997) % 4000, (k * 613) % 3000, 20 + (k * 7) % 180, 0, 2 * Math.PI);
        context.fill();
      }
      // Fine detail, as a photo's: a grain of noise all over.
      const grain = context.getImageData(0, 0, 4000, 3000);
      let seed = hue + 1;
      for (let i = 0; i < grain.data.length; i += 4) {
        seed = (seed * 1103515245 + 12345) >>> 0;
        const n = (seed >>> 24) % 25 - 12;
        for (let c = 0; c < 3; ++c) grain.data[i + c] += n;
      }
      context.putImageData(grain, 0, 0);
      const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.9 });
      return [...new Uint8Array(await blob.arrayBuffer())];
    };
    const photos = [];
    for (const hue of hues) photos.push(await paint(hue));
    return photos;
  }, hues);
}

// The JPEG's bytes without its colour profile's blocks (APP2), as most cameras and programs write
// a JPEG: the page decodes one with a profile by the browser, one without by the native
// converter's decoder.
export function withoutColourProfile(jpeg) {
  const bytes = Buffer.from(jpeg);
  const parts = [bytes.subarray(0, 2)];
  let at = 2;
  while (bytes[at] === 0xff && bytes[at + 1] !== 0xda) {
    const end = at + 2 + bytes.readUInt16BE(at + 2);
    if (bytes[at + 1] !== 0xe2) parts.push(bytes.subarray(at, end));
    at = end;
  }
  parts.push(bytes.subarray(at));
  return Buffer.concat(parts);
}
