// The tables between sRGB bytes and linear light.
#include "backends/look/srgb.h"

#include <gtest/gtest.h>

namespace {

TEST(Srgb, EveryByteComesBackFromItsLight) {
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(look::SrgbOf(look::LinearOf(static_cast<uint8_t>(byte))), byte);
  }
}

TEST(Srgb, LightRisesWithTheByteFromBlackToWhite) {
  EXPECT_EQ(look::LinearOf(0), 0.0f);
  EXPECT_EQ(look::LinearOf(255), 1.0f);
  // The curve's known middle: byte 188 is about half the light of white.
  EXPECT_NEAR(look::LinearOf(188), 0.5, 0.005);
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_GT(look::LinearOf(static_cast<uint8_t>(byte)),
              look::LinearOf(static_cast<uint8_t>(byte - 1)));
  }
}

TEST(Srgb, LightOutOfRangeIsClamped) {
  EXPECT_EQ(look::SrgbOf(-0.5f), 0);
  EXPECT_EQ(look::SrgbOf(1.7f), 255);
}

}  // namespace
