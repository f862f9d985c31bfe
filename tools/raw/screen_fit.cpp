/*
 * Fits a picture to the 320 x 200 screen. PlaceOnScreen decides which part of the source is shown
 * and where on the screen it lands. FitToScreen cuts that part out, centred, turns it into linear
 * light over black, resizes it only when its size differs, and turns it back into opaque sRGB
 * bytes. LeastShrink gives the smaller ratio of source pixels to screen pixels over the two axes.
 */
#include "tools/raw/screen_fit.h"

#include <algorithm>
#include <cmath>

#include "tools/raw/colour.h"
#include "tools/raw/light_resize.h"
#include "tools/raw/raw_picture.h"
#include "tools/raw/srgb_tables.h"

namespace raw {
namespace {

// The shown part of the picture as light, laid over black where it is transparent, with the
// image library's own steps: its table of the curve, alpha scaled by a float 1/255, colour times
// that, all in float.
LightImage InLinearLight(std::span<const uint8_t> rgba, int stride, int left, int top, int width,
                         int height) {
  LightImage light;
  light.width = width;
  light.height = height;
  // Three floats per pixel, red, green and blue; alpha is folded into them, so none is kept.
  light.light.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  const float per_alpha = static_cast<float>(1.0 / 255.0);
  float* out = light.light.data();
  for (int y = top; y < top + height; ++y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(stride) +
                              static_cast<size_t>(left)) *
                             4];
    for (int x = 0; x < width; ++x, p += 4) {
      const float alpha = per_alpha * static_cast<float>(p[3]) + 0.0f;
      for (int c = 0; c < 3; ++c) *out++ = kLibvipsLinearOfSrgb[p[c]] * alpha;
    }
  }
  return light;
}

}  // namespace

Placement PlaceOnScreen(int picture_width, int picture_height, Fit fit) {
  const double width = picture_width, height = picture_height;
  const double aspect = width / height;
  // Any fit other than cover or contain shows the whole source stretched over the whole screen.
  Placement p{0, 0, width, height, 0, 0, kScreenWidth, kScreenHeight};
  if (fit == Fit::kCover) {
    // Cover keeps the full height of a source wider than the display and cuts its sides equally; a
    // narrower one keeps its full width and loses rows equally at the top and bottom.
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
      // Contain keeps the full screen width for a wider source and shrinks the height by the ratio
      // of the aspects, never below one row.
      p.height =
          std::max(1, static_cast<int>(std::lround(kScreenHeight * kDisplayAspect / aspect)));
      // Integer halving puts any odd row below: a height of 151 gives a top of 24, leaving 25 rows
      // underneath.
      p.top = (kScreenHeight - p.height) / 2;
    } else {
      p.width = std::max(1, static_cast<int>(std::lround(kScreenWidth * aspect / kDisplayAspect)));
      p.left = (kScreenWidth - p.width) / 2;
    }
  }
  return p;
}

double LeastShrink(int picture_width, int picture_height, Fit fit) {
  const Placement p = PlaceOnScreen(picture_width, picture_height, fit);
  // A source span of 640 over 320 screen columns gives 2 on that axis; the smaller axis is
  // returned.
  return std::min((p.source_right - p.source_left) / p.width,
                  (p.source_bottom - p.source_top) / p.height);
}

FittedPicture FitToScreen(const RgbaImage& image, Fit fit) {
  return FitToScreen(image.rgba, image.width, image.height, fit);
}

FittedPicture FitToScreen(std::span<const uint8_t> rgba, int width, int height, Fit fit) {
  FittedPicture fitted;
  fitted.placement = PlaceOnScreen(width, height, fit);
  const Placement& p = fitted.placement;
  // Rounding the shown span is clamped to 1 to width, so the crop never reads past the source's
  // edge.
  const int crop_width =
      std::clamp(static_cast<int>(std::lround(p.source_right - p.source_left)), 1, width);
  const int crop_height =
      std::clamp(static_cast<int>(std::lround(p.source_bottom - p.source_top)), 1, height);
  // The crop is centred: a width of 401 cut to 300 starts at column 50 and leaves 51 columns on
  // the right.
  LightImage light = InLinearLight(rgba, width, (width - crop_width) / 2,
                                   (height - crop_height) / 2, crop_width, crop_height);
  // Already the right size, the pixels stay as they are: no filter improves on them.
  if (crop_width != p.width || crop_height != p.height) {
    light = ResizeLight(light, p.width, p.height);
  }
  // A size off by one from rounding: the last column or row repeated.
  fitted.rgba.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
  uint8_t* out = fitted.rgba.data();
  for (int y = 0; y < p.height; ++y) {
    const int from_y = std::min(y, light.height - 1);
    for (int x = 0; x < p.width; ++x, out += 4) {
      const int from_x = std::min(x, light.width - 1);
      const float* in = &light.light[(static_cast<size_t>(from_y) *
                                          static_cast<size_t>(light.width) +
                                      static_cast<size_t>(from_x)) *
                                     3];
      for (int c = 0; c < 3; ++c) out[c] = LinearToSrgb(in[c]);
      // Transparency was already laid over black, so every pixel comes out opaque.
      out[3] = 255;
    }
  }
  return fitted;
}

}  // namespace raw
