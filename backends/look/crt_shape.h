// The CRT look's shape, tuned by eye on photos and on the example pictures: said once here for the
// native look (crt_look.cpp) and for the page's, whose crt_shape.js the page's build writes from
// these lines. Lengths are in screen pixels across and screen lines down.
#pragma once

namespace look {

// The blur along a line: a Gaussian's standard deviation.
inline constexpr double kSoftness = 0.42;
// A beam's height, as a Gaussian's deviation, for black and for full white: bright lines nearly
// touch.
inline constexpr double kDarkBeam = 0.32;
inline constexpr double kBrightBeam = 0.40;
// What a stripe of the mask lets through of the two other colours.
inline constexpr double kMaskLets = 0.8;
// The overall gain that brings the picture's brightness back to about the sharp one's, lost to
// the gaps between lines and to the mask.
inline constexpr double kGain = 1.15;

}  // namespace look
