// Reads an animated GIF back as the screens a viewer shows, for checking what was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct GifScreen {
  int delay_cs;
  bool local_colours;  // the image carried its own colour table
  int left, top, width, height;
  int transparent;             // -1 for none
  std::vector<uint8_t> rgb;    // the whole canvas after this image, 3 bytes a pixel
  std::vector<uint8_t> index;  // the canvas as colour indices (meaningful under one table)
};

struct GifMovie {
  int width = 0;
  int height = 0;
  int loop = -1;                        // the looping extension's count; -1 without one
  std::vector<uint8_t> global_colours;  // 3 bytes an entry
  std::vector<GifScreen> screens;
};

// Throws std::runtime_error when the file cannot be read.
GifMovie ReadGif(const std::string& path);

}  // namespace testing_support
