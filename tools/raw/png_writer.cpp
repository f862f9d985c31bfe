/*
 * Turns a raw picture into PNG bytes: an indexed image at the screen's own size with its palette,
 * or a true-colour image stretched to a 4:3 height. Both paths first pass every palette component
 * through Shown, so the file holds the colours as the display shows them rather than as stored.
 */
#include "tools/raw/png_writer.h"

#include <stb_image_resize.h>

#include "tools/common/png_file.h"
#include "tools/raw/tool_error.h"

namespace raw {
namespace {

inline constexpr int kAspectHeight = 240;  // 320 x 240 has square pixels at 4:3

std::vector<uint8_t> ShownColours(const RawPicture& picture) {
  std::vector<uint8_t> rgb;
  rgb.reserve(kPaletteBytes);
  for (const Rgb8& c : picture.palette) {
    rgb.insert(rgb.end(), {Shown(c.r), Shown(c.g), Shown(c.b)});
  }
  return rgb;
}

}  // namespace

std::vector<uint8_t> EncodeIndexedPng(const RawPicture& picture) {
  return tools::EncodeIndexedPng(kScreenWidth, kScreenHeight, picture.pixels,
                                 ShownColours(picture));
}

std::vector<uint8_t> EncodeAspectPng(const RawPicture& picture) {
  const std::vector<uint8_t> colours = ShownColours(picture);
  std::vector<uint8_t> screen(kPixelBytes * 3);
  for (int i = 0; i < kPixelBytes; ++i) {
    // Each pixel's index times three finds its red byte in the flat list that ShownColours builds,
    // three bytes to an entry.
    const uint8_t* c = &colours[picture.pixels[i] * 3];
    std::copy(c, c + 3, &screen[i * 3]);
  }
  // Catmull-Rom leaves the columns untouched (the width does not change) and stretches the rows
  // without blurring much.
  std::vector<uint8_t> stretched(kScreenWidth * kAspectHeight * 3);
  // The stretch runs in sRGB space, so Catmull-Rom mixes rows as light rather than as raw byte
  // values.
  if (!stbir_resize_uint8_generic(screen.data(), kScreenWidth, kScreenHeight, kScreenWidth * 3,
                                  stretched.data(), kScreenWidth, kAspectHeight, kScreenWidth * 3,
                                  3, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                  STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_SRGB, nullptr)) {
    // The resizer returns zero on failure; here that is reported as a thrown ToolError.
    throw ToolError("out of memory while stretching the picture");
  }
  return tools::EncodeRgbPng(kScreenWidth, kAspectHeight, stretched);
}

}  // namespace raw
