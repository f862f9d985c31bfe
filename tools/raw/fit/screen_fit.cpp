#include "tools/raw/fit/screen_fit.h"

#include <algorithm>
#include <cmath>

#include "tools/raw/encode/raw_picture.h"
#include "tools/raw/fit/colour.h"
#include "tools/raw/fit/light_resize.h"
#include "tools/raw/fit/srgb_tables.h"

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
  light.light.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  const float per_alpha = static_cast<float>(1.0 / 255.0);
  float* out = light.light.data();
  for (int y = top; y < top + height; ++y) {
    const uint8_t* p =
        &rgba[(static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(left)) *
              4];
    for (int x = 0; x < width; ++x, p += 4) {
      const float alpha = per_alpha * static_cast<float>(p[3]) + 0.0f;
      for (int c = 0; c < 3; ++c) *out++ = kLibvipsLinearOfSrgb[p[c]] * alpha;
    }
  }
  return light;
}

// Each 16-bit sRGB component's light as the image library tabulates it, made on first use as it
// makes it (a float step, then the curve in double, kept as a float): 65,536 entries are too many
// to write out as the 8-bit ones are, and the power function both C libraries take is the same
// code, rounded to a float here.
const std::vector<float>& LibvipsLinearOfSrgb16() {
  static const std::vector<float> table = [] {
    std::vector<float> light(65536);
    for (int i = 0; i < 65536; ++i) {
      const float f = static_cast<float>(i) / 65535;
      light[static_cast<size_t>(i)] =
          f <= 0.04045 ? static_cast<float>(f / 12.92)
                       : static_cast<float>(std::pow((f + 0.055) / (1 + 0.055), 2.4));
    }
    return light;
  }();
  return table;
}

// The same for 16-bit pixels, as the image library turns them to light: an alpha band, which a
// colour profile's transform leaves with its 8-bit values, is divided by 256 first.
LightImage InLinearLight16(std::span<const uint16_t> pixels, int bands, int stride, int left,
                           int top, int width, int height) {
  const std::vector<float>& table = LibvipsLinearOfSrgb16();
  LightImage light;
  light.width = width;
  light.height = height;
  light.light.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  const float per_alpha = static_cast<float>(1.0 / 255.0);
  const size_t step = static_cast<size_t>(bands);
  float* out = light.light.data();
  for (int y = top; y < top + height; ++y) {
    const uint16_t* p =
        &pixels[(static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(left)) *
                step];
    for (int x = 0; x < width; ++x, p += step) {
      if (bands == 4) {
        const float alpha =
            per_alpha * static_cast<float>(static_cast<double>(p[3]) / 256.0) + 0.0f;
        for (int c = 0; c < 3; ++c) *out++ = table[p[c]] * alpha;
      } else {
        for (int c = 0; c < 3; ++c) *out++ = table[p[c]];
      }
    }
  }
  return light;
}

// The stored picture's pixel that lands at (x, y) of the upright one, stored_width x
// stored_height, as libvips' autorot turns it: a quarter turn clockwise for 6, anticlockwise for
// 8, a half turn for 3, and 2, 4, 5 and 7 those mirrored left to right.
size_t StoredIndex(int x, int y, int stored_width, int stored_height, int orientation) {
  int sx = x, sy = y;
  switch (orientation) {
    case 2:
      sx = stored_width - 1 - x;
      break;
    case 3:
      sx = stored_width - 1 - x;
      sy = stored_height - 1 - y;
      break;
    case 4:
      sy = stored_height - 1 - y;
      break;
    case 5:
      sx = y;
      sy = x;
      break;
    case 6:
      sx = y;
      sy = stored_height - 1 - x;
      break;
    case 7:
      sx = stored_width - 1 - y;
      sy = stored_height - 1 - x;
      break;
    case 8:
      sx = stored_width - 1 - y;
      sy = x;
      break;
    default:
      break;
  }
  return static_cast<size_t>(sy) * static_cast<size_t>(stored_width) + static_cast<size_t>(sx);
}

// Pixels of four bytes turned upright.
std::vector<uint8_t> Upright(const std::vector<uint8_t>& stored, int stored_width,
                             int stored_height, int orientation) {
  const bool sideways = TurnsSideways(orientation);
  const int width = sideways ? stored_height : stored_width;
  const int height = sideways ? stored_width : stored_height;
  std::vector<uint8_t> upright(stored.size());
  uint8_t* out = upright.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, out += 4) {
      const uint8_t* in = &stored[StoredIndex(x, y, stored_width, stored_height, orientation) * 4];
      std::copy(in, in + 4, out);
    }
  }
  return upright;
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

double LeastShrink(int picture_width, int picture_height, Fit fit) {
  const Placement p = PlaceOnScreen(picture_width, picture_height, fit);
  return std::min((p.source_right - p.source_left) / p.width,
                  (p.source_bottom - p.source_top) / p.height);
}

int JpegShrinkFor(int width, int height, Fit fit) {
  // A JPEG decoder can shrink by 2, 4 or 8 as it decodes, at a fraction of the cost of decoding
  // every pixel, but it averages the stored values rather than the light. So it shrinks only as
  // far as leaves at least this much of the shrinking to the resampling in linear light.
  constexpr double kShrinkLeftInLinearLight = 2.0;
  constexpr int kMostJpegShrink = 8;
  const double least = LeastShrink(width, height, fit);
  int shrink = 1;
  while (shrink < kMostJpegShrink && least / (shrink * 2) >= kShrinkLeftInLinearLight) shrink *= 2;
  return shrink;
}

FittedPicture FitToScreen(const RgbaImage& image, Fit fit, int orientation) {
  return FitToScreen(image.rgba, image.width, image.height, fit, orientation);
}

namespace {

// The fit, from the shown part as light (made by light_of from its crop), for pixels of any depth.
template <typename ShownLight>
FittedPicture FitShownLight(int width, int height, Fit fit, int orientation, ShownLight light_of) {
  const bool sideways = TurnsSideways(orientation);
  FittedPicture fitted;
  fitted.placement = PlaceOnScreen(sideways ? height : width, sideways ? width : height, fit);
  const Placement& p = fitted.placement;
  // The shown part and its size on the screen, in the picture as it is stored. A centred part
  // stays centred however the picture turns.
  double shown_width = p.source_right - p.source_left;
  double shown_height = p.source_bottom - p.source_top;
  int fitted_width = p.width, fitted_height = p.height;
  if (sideways) {
    std::swap(shown_width, shown_height);
    std::swap(fitted_width, fitted_height);
  }
  const int crop_width = std::clamp(static_cast<int>(std::lround(shown_width)), 1, width);
  const int crop_height = std::clamp(static_cast<int>(std::lround(shown_height)), 1, height);
  LightImage light =
      light_of((width - crop_width) / 2, (height - crop_height) / 2, crop_width, crop_height);
  // Already the right size, the pixels stay as they are: no filter improves on them.
  if (crop_width != fitted_width || crop_height != fitted_height) {
    light = ResizeLight(light, fitted_width, fitted_height);
  }
  // A size off by one from rounding: the last column or row repeated.
  fitted.rgba.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
  uint8_t* out = fitted.rgba.data();
  for (int y = 0; y < fitted_height; ++y) {
    const int from_y = std::min(y, light.height - 1);
    for (int x = 0; x < fitted_width; ++x, out += 4) {
      const int from_x = std::min(x, light.width - 1);
      const float* in =
          &light.light[(static_cast<size_t>(from_y) * static_cast<size_t>(light.width) +
                        static_cast<size_t>(from_x)) *
                       3];
      for (int c = 0; c < 3; ++c) out[c] = LinearToSrgb(in[c]);
      out[3] = 255;
    }
  }
  if (orientation != kUpright && orientation >= 2 && orientation <= 8) {
    fitted.rgba = Upright(fitted.rgba, fitted_width, fitted_height, orientation);
  }
  return fitted;
}

}  // namespace

FittedPicture FitToScreen(std::span<const uint8_t> rgba, int width, int height, Fit fit,
                          int orientation) {
  return FitShownLight(width, height, fit, orientation, [&](int left, int top, int w, int h) {
    return InLinearLight(rgba, width, left, top, w, h);
  });
}

FittedPicture FitToScreen16(std::span<const uint16_t> pixels, int bands, int width, int height,
                            Fit fit, int orientation) {
  return FitShownLight(width, height, fit, orientation, [&](int left, int top, int w, int h) {
    return InLinearLight16(pixels, bands, width, left, top, w, h);
  });
}

std::string GroupedFigure(long long value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string TooLargeReason(long long width, long long height) {
  return "image too large (" + std::to_string(width) + " x " + std::to_string(height) +
         " pixels; at most " + std::to_string(kMostPixels >> 20) + " megapixels, " +
         GroupedFigure(kMostPixels) + " pixels)";
}

}  // namespace raw
