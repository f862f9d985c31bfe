// Fitting a picture to the screen. The 320 x 200 screen fills a 4:3 monitor, so its pixels are
// 1.2 times as tall as they are wide; a picture keeps its shape when it covers the screen as if
// the screen were 4:3.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace raw {

enum class Fit {
  kCover,    // fill the screen, cropping the centre of the picture
  kContain,  // show the whole picture, with bars of the darkest colour around it
  kStretch,  // the whole picture on the whole screen, whatever its shape
};

inline constexpr double kDisplayAspect = 4.0 / 3.0;

struct Placement {
  // The part of the picture that is shown, in picture pixels (edges may fall between pixels).
  double source_left, source_top, source_right, source_bottom;
  // Where it lands on the screen, in whole screen pixels.
  int left, top, width, height;
};

Placement PlaceOnScreen(int picture_width, int picture_height, Fit fit);

// How many picture pixels go into one screen pixel along the axis that shrinks least (below 1
// when the picture is enlarged): a decoder may shrink that much while it decodes.
double LeastShrink(int picture_width, int picture_height, Fit fit);

// The factor (1, 2, 4 or 8) a JPEG decoder shrinks an upright width x height picture by while it
// decodes it, for this fit: the native converter's choice, which the page's decoder makes too.
int JpegShrinkFor(int width, int height, Fit fit);

// A picture's orientation tag (1 to 8): how the stored pixels are turned and flipped to stand
// upright. 5 to 8 turn it a quarter round, so its rows become columns.
inline constexpr int kUpright = 1;
inline bool TurnsSideways(int orientation) { return orientation >= 5 && orientation <= 8; }

// A limit well above any photograph, so a corrupt header cannot ask for gigabytes.
inline constexpr long long kMostPixels = 1LL << 26;  // 8192 x 8192

// 67108864 as 67,108,864, as the converter writes figures in its messages.
std::string GroupedFigure(long long value);

// Why a picture of this size is refused, in the converter's words, whichever decoder read its
// size: "image too large (W x H pixels; at most ...)".
std::string TooLargeReason(long long width, long long height);

// A picture in memory: 8-bit sRGB with alpha.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width x height x 4, rows top to bottom, alpha not premultiplied
};

// The shown part of a picture, resampled to its place on the screen in linear light, laid over
// black where the picture is transparent.
struct FittedPicture {
  Placement placement;
  std::vector<uint8_t> rgba;  // placement.width x placement.height x 4, opaque
};

// A picture (width and height at least 1, rgba of their size, stored as its orientation tag
// says) fitted as the native converter fits a picture of the same pixels and tag with libvips
// (tools/raw/fit/vips_fit.h), number for number: see light_resize.h. Like it, the shown part is
// resampled as stored and turned upright once it is small.
FittedPicture FitToScreen(const RgbaImage& image, Fit fit, int orientation = kUpright);
// The same for pixels the caller keeps: width x height x 4 bytes of 8-bit RGBA.
FittedPicture FitToScreen(std::span<const uint8_t> rgba, int width, int height, Fit fit,
                          int orientation = kUpright);
// The same for 16-bit sRGB, as a colour profile's transform gives it (colour_profile.h): bands 3,
// or 4 with the alpha band holding what the transform kept of the picture's own.
FittedPicture FitToScreen16(std::span<const uint16_t> pixels, int bands, int width, int height,
                            Fit fit, int orientation = kUpright);

}  // namespace raw
