// Reads an animated WebP back as the screens a browser shows, for checking what was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace record_test {

struct WebpScreen {
  int start_ms, end_ms;
  int left, top, width, height;  // the rectangle the frame stores
  std::vector<uint8_t> rgb;      // the whole canvas after this frame, 3 bytes a pixel
};

struct WebpMovie {
  int width = 0, height = 0;
  int loop = -1;
  bool lossless_only = true;  // every frame stored losslessly
  std::vector<WebpScreen> screens;
};

// Throws std::runtime_error when the file cannot be read.
WebpMovie ReadWebp(const std::string& path);

}  // namespace record_test
