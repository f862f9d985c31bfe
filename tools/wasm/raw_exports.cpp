// cores/bandsweep-raw.wasm: the converter's pair, set and to-raw over pictures in memory (see
// bandsweep_cores.h).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/messages.h"
#include "tools/raw/encode/raw_picture.h"
#include "tools/raw/fit/screen_fit.h"
#include "tools/raw/quantise/palette_file.h"
#include "tools/raw/quantise/quantizer.h"
#include "tools/wasm/outputs.h"

#define BS_EXPORT(name) __attribute__((export_name(#name)))

namespace {

// One picture as bs_raw_set reads it from four words of the caller's table: the address of its
// pixels, its width, its height, and the orientation word.
struct Picture {
  const uint8_t* rgba;
  uint32_t width, height;
  // The low byte is the orientation, which must be 1 to 8, and the bits above it the depth: 3 ×
  // 256 + 6 = 774 gives orientation 6 at depth 3.
  uint32_t orientation;  // and 256 times the depth (BS_DEPTH*)
};

// The default, kind made with no bytes, asks the quantiser to choose the palette itself.
struct PaletteChoice {
  uint32_t kind = BS_PALETTE_MADE;
  std::span<const uint8_t> bytes;  // the name, or the file's bytes
};

// The pictures fitted and quantised together, each kept as a RAW picture's bytes.
int32_t Convert(std::span<const Picture> pictures, uint32_t fit, uint32_t order, uint32_t dither,
                PaletteChoice palette = {}) {
  // The last call's results go first, so a refusal below leaves nothing stale for the caller to
  // read.
  cores::StartCall();
  if (pictures.empty()) return cores::Fail(BS_REFUSED, "no picture");
  if (palette.kind > BS_PALETTE_FILE) return cores::Fail(BS_REFUSED, "palette kind is 0, 1 or 2");
  // Only the named and file kinds read the bytes; for a made palette they may be null.
  if (palette.kind != BS_PALETTE_MADE && palette.bytes.data() == nullptr) {
    return cores::Fail(BS_REFUSED, "no palette given");
  }
  std::vector<raw::Rgb8> fixed_colours;
  // The bytes are taken as the name's text, and an empty list back means no palette has that name.
  if (palette.kind == BS_PALETTE_NAMED) {
    const std::string name(palette.bytes.begin(), palette.bytes.end());
    fixed_colours = raw::NamedPalette(name);
    if (fixed_colours.empty()) {
      return cores::Fail(BS_REFUSED, "no palette is named " + pc::QuotedValue(name) +
                                         " (vga, or a palette file's text)");
    }
  } else if (palette.kind == BS_PALETTE_FILE) {
    tools::Outcome<std::vector<raw::Rgb8>> parsed = raw::ParsePalette(palette.bytes);
    if (!parsed.ok()) return cores::Fail(BS_REFUSED, "the palette: " + parsed.failure().message);
    fixed_colours = std::move(parsed.value());
  }
  // The palette is checked before these, so when both are wrong the palette's message is the one
  // kept.
  if (fit > BS_FIT_STRETCH) return cores::Fail(BS_REFUSED, "--fit takes cover, contain or stretch");
  if (order > BS_ORDER_NONE) return cores::Fail(BS_REFUSED, "--order takes luma or none");
  if (dither > BS_DITHER_ORDERED) return cores::Fail(BS_REFUSED, "dither is 0, 1 or 2");
  std::vector<raw::FittedPicture> fitted;
  // The first picture that is refused stops the whole call, and the pictures fitted before it are
  // dropped.
  for (const Picture& p : pictures) {
    if (p.rgba == nullptr || p.width == 0 || p.height == 0) {
      return cores::Fail(BS_REFUSED, "an empty picture");
    }
    // The product is taken in 64 bits so that two 32-bit sides cannot overflow before the
    // comparison.
    const long long pixels = static_cast<long long>(p.width) * p.height;
    if (pixels > raw::kMostPixels) {
      return cores::Fail(BS_REFUSED, "image too large (" + std::to_string(p.width) + " x " +
                                         std::to_string(p.height) + " pixels; at most " +
                                         std::to_string(raw::kMostPixels / 1000000) +
                                         " megapixels)");
    }
    const uint32_t orientation = p.orientation & 0xff, depth = p.orientation >> 8;
    if (orientation < 1 || orientation > 8) {
      return cores::Fail(BS_REFUSED, "an orientation is 1 to 8");
    }
    if (depth == BS_DEPTH8_RGBA) {
      fitted.push_back(raw::FitToScreen({p.rgba, static_cast<size_t>(pixels) * 4},
                                        static_cast<int>(p.width), static_cast<int>(p.height),
                                        static_cast<raw::Fit>(fit), static_cast<int>(orientation)));
    } else if (depth == BS_DEPTH16_RGB || depth == BS_DEPTH16_RGBA) {
      // The pointer comes from bs_alloc, aligned for any type.
      const auto* pixels16 = reinterpret_cast<const uint16_t*>(p.rgba);
      // The span counts 16-bit values, pixels times the depth, as the depth here is the number of
      // components, 3 or 4.
      fitted.push_back(raw::FitToScreen16({pixels16, static_cast<size_t>(pixels) * depth},
                                          static_cast<int>(depth), static_cast<int>(p.width),
                                          static_cast<int>(p.height), static_cast<raw::Fit>(fit),
                                          static_cast<int>(orientation)));
    } else {
      return cores::Fail(BS_REFUSED, "a depth is 0, 3 or 4");
    }
  }
  raw::QuantizeOptions options;
  // Any order other than none, already checked to be in range, means luma.
  options.order = order == BS_ORDER_NONE ? raw::PaletteOrder::kNone : raw::PaletteOrder::kLuma;
  options.dither = dither == BS_DITHER_ORDERED     ? raw::Dither::kOrdered
                   : dither == BS_DITHER_DIFFUSION ? raw::Dither::kDiffusion
                                                   : raw::Dither::kNone;
  options.fixed_colours = std::move(fixed_colours);
  // All the pictures are quantised in one call, and each screen it returns becomes one output, in
  // the order returned.
  raw::Outcome<std::vector<raw::RawPicture>> screens = raw::Quantize(fitted, options);
  if (!screens.ok()) return cores::Fail(BS_FAILED, screens.failure().message);
  for (const raw::RawPicture& screen : screens.value()) cores::AddOutput(raw::EncodeRaw(screen));
  return BS_OK;
}

}  // namespace

extern "C" {

BS_EXPORT(bs_raw_set)
int32_t bs_raw_set(const uint32_t* pictures, uint32_t count, uint32_t fit, uint32_t order,
                   uint32_t dither, uint32_t palette_kind, const uint8_t* palette,
                   uint32_t palette_size) {
  // A count of zero with no table still reaches Convert, which refuses it as having no picture.
  if (pictures == nullptr && count > 0) return cores::Fail(BS_REFUSED, "no pictures given");
  std::vector<Picture> list;
  for (uint32_t k = 0; k < count; ++k) {
    // Four words per picture; the first is a 32-bit module address, widened to a pointer.
    const uint32_t* entry = pictures + 4 * static_cast<size_t>(k);
    list.push_back({reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(entry[0])), entry[1],
                    entry[2], entry[3]});
  }
  return Convert(list, fit, order, dither, {palette_kind, {palette, palette_size}});
}

}  // extern "C"
