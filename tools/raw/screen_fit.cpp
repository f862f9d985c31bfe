#include "tools/raw/screen_fit.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <cmath>

#include "tools/raw/colour.h"
#include "tools/raw/raw_picture.h"
#include "tools/raw/tool_error.h"

namespace raw {
namespace {

// Sharp Catmull-Rom when enlarging (it keeps pixels as they are at the same size), the softer
// Mitchell filter when shrinking, where sharper filters ring.
stbir_filter FilterFor(double source_span, int screen_span) {
  return screen_span >= source_span ? STBIR_FILTER_CATMULLROM : STBIR_FILTER_MITCHELL;
}

// A transparent pixel shows what is behind it, and behind the picture is black; the mix is made
// in linear light.
void LayOverBlack(std::vector<uint8_t>& rgba) {
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const uint8_t alpha = rgba[i + 3];
    if (alpha == 255) continue;
    for (int c = 0; c < 3; ++c) {
      rgba[i + c] = LinearToSrgb(SrgbToLinear(rgba[i + c]) * (alpha / 255.0f));
    }
    rgba[i + 3] = 255;
  }
}

}  // namespace

Placement PlaceOnScreen(int picture_width, int picture_height, Fit fit) {
  const double width = picture_width, height = picture_height;
  const double aspect = width / height;
  Placement p{0, 0, width, height, 0, 0, kScreenWidth, kScreenHeight};
  if (fit == Fit::kCover) {
    if (aspect > kDisplayAspect) {
      const double shown = height * kDisplayAspect;
      p.source_left = (width - shown) / 2;
      p.source_right = p.source_left + shown;
    } else {
      const double shown = width / kDisplayAspect;
      p.source_top = (height - shown) / 2;
      p.source_bottom = p.source_top + shown;
    }
  } else if (fit == Fit::kContain) {
    if (aspect > kDisplayAspect) {
      p.height =
          std::max(1, static_cast<int>(std::lround(kScreenHeight * kDisplayAspect / aspect)));
      p.top = (kScreenHeight - p.height) / 2;
    } else {
      p.width = std::max(1, static_cast<int>(std::lround(kScreenWidth * aspect / kDisplayAspect)));
      p.left = (kScreenWidth - p.width) / 2;
    }
  }
  return p;
}

FittedPicture FitToScreen(const RgbaImage& image, Fit fit) {
  FittedPicture fitted;
  fitted.placement = PlaceOnScreen(image.width, image.height, fit);
  const Placement& p = fitted.placement;
  fitted.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);

  const double shown_width = p.source_right - p.source_left;
  const double shown_height = p.source_bottom - p.source_top;
  if (shown_width == p.width && shown_height == p.height) {
    fitted.rgba = image.rgba;  // already the right size: no filter can improve on the pixels
  } else if (!stbir_resize_region(
                 image.rgba.data(), image.width, image.height, image.width * 4, fitted.rgba.data(),
                 p.width, p.height, p.width * 4, STBIR_TYPE_UINT8, 4,
                 /*alpha_channel=*/3, /*flags=*/0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                 FilterFor(shown_width, p.width), FilterFor(shown_height, p.height),
                 STBIR_COLORSPACE_SRGB, nullptr, static_cast<float>(p.source_left / image.width),
                 static_cast<float>(p.source_top / image.height),
                 static_cast<float>(p.source_right / image.width),
                 static_cast<float>(p.source_bottom / image.height))) {
    throw ToolError("out of memory while resizing the picture");
  }
  LayOverBlack(fitted.rgba);
  return fitted;
}

}  // namespace raw
