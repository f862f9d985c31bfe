// Resizing a picture in linear light, as the converter's image library (libvips 8.14, its resize
// with the Mitchell kernel) does it, number for number, so that the page, which has no libvips,
// fits a picture to the screen exactly as the native converter does from the same pixels.
//
// libvips shrinks by a whole factor with a box first when it shrinks by 4 or more, then by the
// rest with the Mitchell filter, down the columns before along the rows; it enlarges with
// Catmull-Rom. It works in tiles, and a filter's sample position is worked out afresh at each
// tile's edge and then stepped along: the last bit of a position can decide which of its
// tabulated filters a pixel takes, so the tiles are followed too.
#pragma once

#include <vector>

namespace raw {

// Three floats a pixel, red, green, blue, rows top to bottom.
struct LightImage {
  int width = 0;
  int height = 0;
  std::vector<float> light;
};

// The picture at width x height (each at least 1).
LightImage ResizeLight(const LightImage& picture, int width, int height);

}  // namespace raw
