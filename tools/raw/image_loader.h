// Ordinary pictures in: PNG, JPEG, BMP, GIF (its first frame), TGA and the other formats the
// image decoder knows, as 8-bit RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace raw {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width x height x 4, rows top to bottom, alpha not premultiplied
};

// The picture in the file at path; a ToolError says why when the file cannot be read or holds
// no picture.
RgbaImage LoadImage(const std::string& path);

}  // namespace raw
