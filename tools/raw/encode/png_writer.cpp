/*
 * Turns a RawPicture into PNG bytes in one of two ways. The indexed form keeps the stored indices
 * and replaces each palette byte with what the screen shows for it. The truecolour form looks up
 * the shown colours per pixel and lets libvips stretch the rows in linear light. Libvips errors
 * surface as ToolError.
 */
#include "tools/raw/encode/png_writer.h"

#include <vips/vips8>

#include "machine/monitor.h"
#include "tools/common/png_file.h"
#include "tools/common/tool_error.h"
#include "tools/raw/decode/vips_session.h"

namespace raw {
namespace {

inline constexpr int kAspectHeight = vga::kSquarePixelHeight;  // square pixels at 4:3

// Entry k's shown colour stays at offsets 3k to 3k+2, which the per-pixel lookup below relies on.
std::vector<uint8_t> ShownColours(const RawPicture& picture) {
  std::vector<uint8_t> rgb;
  rgb.reserve(kPaletteBytes);
  for (const uint8_t byte : picture.palette) rgb.push_back(Shown(byte));
  return rgb;
}

}  // namespace

std::vector<uint8_t> EncodeIndexedPng(const RawPicture& picture) {
  return tools::Take(tools::EncodeIndexedPng(kScreenWidth, kScreenHeight, picture.pixels,
                                             ShownColours(picture)));
}

std::vector<uint8_t> EncodeAspectPng(const RawPicture& picture) {
  const std::vector<uint8_t> colours = ShownColours(picture);
  std::vector<uint8_t> screen(kPixelBytes * 3);
  for (int i = 0; i < kPixelBytes; ++i) {
    const uint8_t* c = &colours[picture.pixels[i] * 3];
    std::copy(c, c + 3, &screen[i * 3]);
  }
  // Catmull-Rom leaves the columns untouched (the width does not change) and stretches the rows
  // without blurring much, in linear light.
  StartVips();
  std::vector<uint8_t> stretched;
  try {
    // new_from_memory reads screen's buffer in place, so screen must outlive this image; the copy
    // tags it sRGB so the colourspace step knows what it converts from.
    const vips::VImage shown =
        vips::VImage::new_from_memory(screen.data(), screen.size(), kScreenWidth, kScreenHeight, 3,
                                      VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // Output row centres sit 1.2 input rows apart: y + 0.5 = 1.2 (y_in + 0.5), hence the 0.1.
    const double stretch = static_cast<double>(kAspectHeight) / kScreenHeight;
    // The matrix keeps x and scales y by stretch; oarea fixes the output to the full width and the
    // taller height, and extend copy repeats edge rows instead of pulling in black.
    const vips::VImage tall =
        shown.colourspace(VIPS_INTERPRETATION_scRGB)
            .affine({1, 0, 0, stretch},
                    vips::VImage::option()
                        ->set("interpolate", vips::VInterpolate::new_from_name("bicubic"))
                        ->set("oarea", std::vector<int>{0, 0, kScreenWidth, kAspectHeight})
                        ->set("ody", (stretch - 1) / 2)
                        ->set("extend", VIPS_EXTEND_COPY))
            .colourspace(VIPS_INTERPRETATION_sRGB)
            .cast(VIPS_FORMAT_UCHAR)
            .copy_memory();
    // Throwing VError here sends an unexpected size through the same ToolError and keeps the copy
    // below from reading past the buffer.
    if (tall.width() != kScreenWidth || tall.height() != kAspectHeight) throw vips::VError();
    const auto* pixels = static_cast<const uint8_t*>(tall.data());
    stretched.assign(pixels, pixels + kScreenWidth * kAspectHeight * 3);
  } catch (const vips::VError&) {
    throw tools::ToolError("cannot stretch the picture: " + TakeVipsError());
  }
  return tools::Take(tools::EncodeRgbPng(kScreenWidth, kAspectHeight, stretched));
}

}  // namespace raw
