#include "tools/raw/fit/vips_fit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tools/raw/decode/vips_session.h"
#include "tools/raw/decode/work_budget.h"
#include "tools/raw/encode/raw_picture.h"
#include "tools/raw/fit/colour.h"

namespace raw {
namespace {

using vips::VImage;

// The Mitchell filter when shrinking, where sharper filters ring; libvips enlarges with
// Catmull-Rom whatever the kernel, which keeps pixels as they are at the same size.
constexpr VipsKernel kResamplingKernel = VIPS_KERNEL_MITCHELL;

int Orientation(const VImage& picture) {
  if (picture.get_typeof(VIPS_META_ORIENTATION) == 0) return 1;
  const int orientation = picture.get_int(VIPS_META_ORIENTATION);
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// The picture as light: three bands of linear sRGB, transparent parts already laid over black
// (colour times alpha, which is black's share left out).
VImage InLinearLight(VImage picture) {
  if (picture.coding() != VIPS_CODING_NONE) {
    VipsImage* decoded = nullptr;
    if (vips_image_decode(picture.get_image(), &decoded) != 0) throw vips::VError();
    picture = VImage(decoded);
  }
  const VImage linear = picture.colourspace(VIPS_INTERPRETATION_scRGB);
  VImage colour = linear.extract_band(0, VImage::option()->set("n", 3));
  // libvips keeps alpha in 0-255 in linear light, whatever the picture's depth.
  if (linear.bands() > 3 && picture.has_alpha()) colour = colour * (linear[3] / 255.0);
  return colour;
}

// Linear light back to 8-bit sRGB, opaque.
std::vector<uint8_t> ToRgba(VImage linear) {
  linear = linear.cast(VIPS_FORMAT_FLOAT);
  Watch(linear);
  linear = linear.copy_memory();
  const auto* light = static_cast<const float*>(linear.data());
  const size_t pixels = static_cast<size_t>(linear.width()) * linear.height();
  std::vector<uint8_t> rgba(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = LinearToSrgb(light[i * 3 + c]);
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}

}  // namespace

FittedPicture FitToScreen(VImage picture, Fit fit) {
  const int orientation = Orientation(picture);
  const bool sideways = TurnsSideways(orientation);
  const int stored_width = picture.width(), stored_height = picture.height();
  FittedPicture fitted;
  fitted.placement = PlaceOnScreen(sideways ? stored_height : stored_width,
                                   sideways ? stored_width : stored_height, fit);
  const Placement& p = fitted.placement;

  // The shown part and its size on the screen, in the picture as it is stored: it is turned
  // upright only once it is small. A centred part stays centred however the picture turns.
  double shown_width = p.source_right - p.source_left;
  double shown_height = p.source_bottom - p.source_top;
  int width = p.width, height = p.height;
  if (sideways) {
    std::swap(shown_width, shown_height);
    std::swap(width, height);
  }
  const int crop_width = std::clamp(static_cast<int>(std::lround(shown_width)), 1, stored_width);
  const int crop_height = std::clamp(static_cast<int>(std::lround(shown_height)), 1, stored_height);

  VImage light = InLinearLight(picture);
  if (crop_width != stored_width || crop_height != stored_height) {
    light = light.crop((stored_width - crop_width) / 2, (stored_height - crop_height) / 2,
                       crop_width, crop_height);
  }
  // Already the right size, the pixels stay as they are: no filter improves on them.
  if (crop_width != width || crop_height != height) {
    light = light.resize(static_cast<double>(width) / crop_width,
                         VImage::option()
                             ->set("vscale", static_cast<double>(height) / crop_height)
                             ->set("kernel", kResamplingKernel));
    if (light.width() != width || light.height() != height) {  // a rounding off by one
      light = light.embed(0, 0, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
    }
  }
  if (orientation != 1) {
    Watch(light);
    light = light.copy_memory();
    light.set(VIPS_META_ORIENTATION, orientation);
    light = light.autorot();
  }
  fitted.rgba = ToRgba(light);
  return fitted;
}

FittedPicture FitToScreenWithVips(const RgbaImage& image, Fit fit, int orientation) {
  StartVips();
  VImage picture =
      VImage::new_from_memory(const_cast<uint8_t*>(image.rgba.data()), image.rgba.size(),
                              image.width, image.height, 4, VIPS_FORMAT_UCHAR)
          .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  if (orientation != kUpright) picture.set(VIPS_META_ORIENTATION, orientation);
  return FitToScreen(picture, fit);
}

}  // namespace raw
