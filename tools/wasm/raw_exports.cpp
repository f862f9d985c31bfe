// cores/bandsweep-raw.wasm: the converter's pair and to-raw over pictures in memory (see
// bandsweep_cores.h).
#include <span>
#include <string>
#include <vector>

#include "tools/raw/quantizer.h"
#include "tools/raw/raw_picture.h"
#include "tools/raw/screen_fit.h"
#include "tools/wasm/outputs.h"

#define BS_EXPORT(name) __attribute__((export_name(#name)))

namespace {

struct Picture {
  const uint8_t* rgba;
  uint32_t width, height;
};

// The pictures fitted and quantised together, each kept as a RAW picture's bytes.
int32_t Convert(std::span<const Picture> pictures, uint32_t fit, uint32_t order, uint32_t dither) {
  cores::StartCall();
  if (fit > BS_FIT_STRETCH) return cores::Fail(BS_REFUSED, "--fit takes cover, contain or stretch");
  if (order > BS_ORDER_NONE) return cores::Fail(BS_REFUSED, "--order takes luma or none");
  if (dither > BS_DITHER_ORDERED) return cores::Fail(BS_REFUSED, "dither is 0, 1 or 2");
  std::vector<raw::FittedPicture> fitted;
  for (const Picture& p : pictures) {
    if (p.rgba == nullptr || p.width == 0 || p.height == 0) {
      return cores::Fail(BS_REFUSED, "an empty picture");
    }
    const long long pixels = static_cast<long long>(p.width) * p.height;
    if (pixels > raw::kMostPixels) {
      return cores::Fail(BS_REFUSED, "image too large (" + std::to_string(p.width) + " x " +
                                         std::to_string(p.height) + " pixels; at most " +
                                         std::to_string(raw::kMostPixels / 1000000) +
                                         " megapixels)");
    }
    fitted.push_back(raw::FitToScreen({p.rgba, static_cast<size_t>(pixels) * 4},
                                      static_cast<int>(p.width), static_cast<int>(p.height),
                                      static_cast<raw::Fit>(fit)));
  }
  raw::QuantizeOptions options;
  options.order = order == BS_ORDER_NONE ? raw::PaletteOrder::kNone : raw::PaletteOrder::kLuma;
  options.dither = dither == BS_DITHER_ORDERED     ? raw::Dither::kOrdered
                   : dither == BS_DITHER_DIFFUSION ? raw::Dither::kDiffusion
                                                   : raw::Dither::kNone;
  raw::Outcome<std::vector<raw::RawPicture>> screens = raw::Quantize(fitted, options);
  if (!screens.ok()) return cores::Fail(BS_FAILED, screens.failure().message);
  for (const raw::RawPicture& screen : screens.value()) cores::AddOutput(raw::EncodeRaw(screen));
  return BS_OK;
}

}  // namespace

extern "C" {

BS_EXPORT(bs_raw_pair)
int32_t bs_raw_pair(const uint8_t* rgba1, uint32_t width1, uint32_t height1, const uint8_t* rgba2,
                    uint32_t width2, uint32_t height2, uint32_t fit, uint32_t order,
                    uint32_t dither) {
  const Picture pictures[] = {{rgba1, width1, height1}, {rgba2, width2, height2}};
  return Convert(pictures, fit, order, dither);
}

BS_EXPORT(bs_raw_picture)
int32_t bs_raw_picture(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t fit,
                       uint32_t order, uint32_t dither) {
  const Picture pictures[] = {{rgba, width, height}};
  return Convert(pictures, fit, order, dither);
}

}  // extern "C"
