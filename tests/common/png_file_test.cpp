// The PNG encoder keeps libpng's errors: they come back as a failure with libpng's words, never as
// a file (the page's build, whose libpng has no setjmp, stops instead: tests/wasm).
#include "tools/common/png_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PngFile, ALibpngErrorIsAFailureWithItsMessage) {
  const std::vector<uint8_t> palette(768, 0);
  const tools::Outcome<std::vector<uint8_t>> png = tools::EncodeIndexedPng(0, 10, {}, palette);
  ASSERT_FALSE(png.ok());
  EXPECT_EQ(png.failure().message, "cannot make the PNG: Invalid IHDR data");
}

TEST(PngFile, AnEncodingAfterAFailureIsWhole) {
  const std::vector<uint8_t> rgb(3 * 4 * 2, 200);
  ASSERT_FALSE(tools::EncodeRgbPng(4, 0, rgb).ok());
  const tools::Outcome<std::vector<uint8_t>> png = tools::EncodeRgbPng(4, 2, rgb);
  ASSERT_TRUE(png.ok());
  const std::vector<uint8_t>& bytes = png.value();
  ASSERT_GT(bytes.size(), 20u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end() - 4),
            (std::vector<uint8_t>{'I', 'E', 'N', 'D'}));
}

}  // namespace
