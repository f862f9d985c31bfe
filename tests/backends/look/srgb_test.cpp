// The tables between sRGB bytes and linear light.
#include "backends/look/srgb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every byte's light is the curve rounded once to the nearest float: worked out in long double,
// no float beside the table's lies nearer to it. The look and the converter share this table.
TEST(Srgb, EveryByteHasTheCurvesNearestFloat) {
  for (int byte = 0; byte < 256; ++byte) {
    const long double v = byte / 255.0L;
    const long double curve = v <= 0.04045L ? v / 12.92L : std::pow((v + 0.055L) / 1.055L, 2.4L);
    const float light = look::LinearOf(static_cast<uint8_t>(byte));
    const long double off = std::fabs(light - curve);
    EXPECT_LE(off, std::fabs(std::nextafter(light, 0.0f) - curve)) << byte;
    EXPECT_LE(off, std::fabs(std::nextafter(light, 2.0f) - curve)) << byte;
  }
}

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
