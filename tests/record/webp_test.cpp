// Animated WebP: lossless frames at their times in milliseconds, changed rectangles only.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "tests/record/record_test_support.h"
#include "tests/record/webp_reader.h"

namespace record_test {
namespace {

// The screen at 640 x 480: each pixel 2 wide, the rows spread over 480.
std::vector<uint8_t> FourByThree(const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> out;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const auto* pixel = &rgb[static_cast<size_t>((y * 200 / 480) * 320 + x / 2) * 3];
      out.insert(out.end(), pixel, pixel + 3);
    }
  }
  return out;
}

TEST(Webp, EveryFrameEqualsTheScreenAtItsTime) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const std::string raw = folder / "raw";
  std::filesystem::create_directory(raw);
  ASSERT_EQ(RunRecorder({"-C", folder.path().string(), "-o", raw, "--fps", "70", "100"}).exit_code,
            0);
  const std::string out = folder / "run.webp";
  const ToolRun result =
      RunRecorder({"-C", folder.path().string(), "-o", out, "--fps", "70", "--first-hold", "0.5",
                   "--hold", "1.5", "--loop", "2", "100"});
  ASSERT_EQ(result.exit_code, 0) << result.error_output;
  EXPECT_EQ(result.error_output, "");

  const WebpMovie movie = ReadWebp(out);
  ASSERT_EQ(movie.width, 640);
  ASSERT_EQ(movie.height, 480);
  EXPECT_EQ(movie.loop, 2);
  EXPECT_TRUE(movie.lossless_only);
  const std::vector<std::string> frames = FileNames(raw);
  ASSERT_EQ(movie.screens.size(), frames.size());  // every 1/70 s the screen changed
  for (size_t k = 0; k < frames.size(); ++k) {
    // Frame k is due at k / 70 s, after the first picture's half second.
    const int due_ms = k == 0 ? 0 : static_cast<int>(std::lround(k * 1000.0 / 70)) + 500;
    EXPECT_EQ(movie.screens[k].start_ms, due_ms) << frames[k];
    const RawFrame frame = ReadRawFrame(raw + "/" + frames[k]);
    ASSERT_EQ(movie.screens[k].rgb, FourByThree(Rgb(frame.palette, frame.pixels))) << frames[k];
  }
  EXPECT_EQ(movie.screens.back().end_ms - movie.screens.back().start_ms, 1500);

  // After the first frame only what changed is stored: the rectangle around the changed pixels
  // (its corner moved up and left to even coordinates, as the format stores them).
  for (size_t n = 1; n < movie.screens.size(); ++n) {
    const WebpScreen &before = movie.screens[n - 1], &now = movie.screens[n];
    int x0 = 640, y0 = 480, x1 = -1, y1 = -1;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const size_t at = static_cast<size_t>(y * 640 + x) * 3;
        if (std::equal(&now.rgb[at], &now.rgb[at + 3], &before.rgb[at])) continue;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
    EXPECT_EQ((std::array{now.left, now.top, now.left + now.width, now.top + now.height}),
              (std::array{x0 & ~1, y0 & ~1, x1 + 1, y1 + 1}))
        << "frame " << n;
  }
}

}  // namespace
}  // namespace record_test
