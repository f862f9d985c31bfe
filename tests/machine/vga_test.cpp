#include "machine/vga.h"

#include <gtest/gtest.h>

#include <cstring>

#include "machine/screen.h"

namespace {

TEST(DefaultColours, HaveTheAdaptersStructure) {
  const vga::ColourTable& t = vga::DefaultColours();
  // Text colours: the low intensity 42, the high 63, brown's half-green.
  EXPECT_EQ(t[1], (vga::Rgb6{0, 0, 42}));
  EXPECT_EQ(t[6], (vga::Rgb6{42, 21, 0}));
  EXPECT_EQ(t[8], (vga::Rgb6{21, 21, 21}));
  EXPECT_EQ(t[15], (vga::Rgb6{63, 63, 63}));
  // A grey ramp from black to white.
  EXPECT_EQ(t[16], (vga::Rgb6{0, 0, 0}));
  EXPECT_EQ(t[23], (vga::Rgb6{24, 24, 24}));
  EXPECT_EQ(t[31], (vga::Rgb6{63, 63, 63}));
  // The first hue ring: blue, magenta, red, yellow, green, cyan at every fourth entry.
  const vga::Rgb6 corners[6] = {{0, 0, 63},  {63, 0, 63}, {63, 0, 0},
                                {63, 63, 0}, {0, 63, 0},  {0, 63, 63}};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(t[32 + 4 * k], corners[k]) << k;
  EXPECT_EQ(t[33], (vga::Rgb6{16, 0, 63}));
  EXPECT_EQ(t[55], (vga::Rgb6{0, 16, 63}));
  // Paler and darker rings: blue at the start of each.
  EXPECT_EQ(t[56], (vga::Rgb6{31, 31, 63}));
  EXPECT_EQ(t[80], (vga::Rgb6{45, 45, 63}));
  EXPECT_EQ(t[104], (vga::Rgb6{0, 0, 28}));
  EXPECT_EQ(t[176], (vga::Rgb6{0, 0, 16}));
  EXPECT_EQ(t[247], (vga::Rgb6{11, 12, 16}));
  for (int i = 248; i < 256; ++i) EXPECT_EQ(t[i], (vga::Rgb6{0, 0, 0})) << i;
}

TEST(DefaultColours, EveryRingRunsAroundTheHueCircleInSmallSteps) {
  const vga::ColourTable& t = vga::DefaultColours();
  for (int ring = 0; ring < 9; ++ring) {
    for (int k = 0; k < 24; ++k) {
      const vga::Rgb6 a = t[32 + 24 * ring + k];
      const vga::Rgb6 b = t[32 + 24 * ring + (k + 1) % 24];
      // Neighbours differ in exactly one component.
      EXPECT_EQ((a.r != b.r) + (a.g != b.g) + (a.b != b.b), 1) << "ring " << ring << " step " << k;
    }
  }
}

TEST(Dac, FillsEntriesInTripletsAndWrapsAfterTheLast) {
  vga::Reset();
  vga::OutPort(vga::kDacWriteIndexPort, 255);
  for (uint8_t v : {1, 2, 3, 4, 5}) vga::OutPort(vga::kDacDataPort, v);
  EXPECT_EQ(vga::Colours()[255], (vga::Rgb6{1, 2, 3}));
  EXPECT_EQ(vga::Colours()[0].r, 4);
  EXPECT_EQ(vga::Colours()[0].g, 5);
  // Setting the index starts a fresh triplet, even halfway through one.
  vga::OutPort(vga::kDacWriteIndexPort, 7);
  vga::OutPort(vga::kDacDataPort, 0xFF);  // only the low six bits are kept
  EXPECT_EQ(vga::Colours()[7].r, 63);
  EXPECT_EQ(vga::Colours()[0].b, vga::DefaultColours()[0].b);
}

TEST(Dac, OtherPortsAreIgnored) {
  vga::Reset();
  vga::OutPort(0x3C7, 5);
  vga::OutPort(0x3C8 + 0x100, 5);
  vga::OutPort(vga::kDacDataPort, 9);
  EXPECT_EQ(vga::Colours()[0].r, 9);
}

TEST(Modes, GraphicsModeClearsMemoryAndRestoresTheDefaultColours) {
  vga::Reset();
  vga::OutPort(vga::kDacWriteIndexPort, 3);
  vga::OutPort(vga::kDacDataPort, 1);
  std::memset(vga::memory, 0x5A, sizeof vga::memory);
  vga::SetMode(vga::kGraphicsMode);
  EXPECT_EQ(vga::Colours(), vga::DefaultColours());
  for (uint8_t byte : vga::memory) ASSERT_EQ(byte, 0);
  vga::memory[64000] = 1;  // the window past the screen is memory too
  EXPECT_EQ(vga::memory[64000], 1);
}

TEST(Modes, ColoursLoadedInTextModeLeaveNoTraceInGraphicsMode) {
  vga::Reset();
  vga::OutPort(vga::kDacWriteIndexPort, 0);
  for (int i = 0; i < 768; ++i) vga::OutPort(vga::kDacDataPort, 33);
  const uint32_t before = vga::AdapterScreen().Take().colours_version();
  vga::SetMode(vga::kGraphicsMode);
  EXPECT_NE(vga::AdapterScreen().Take().colours_version(), before);
  EXPECT_EQ(vga::Colours(), vga::DefaultColours());
}

TEST(Expand6To8, SpreadsTheFullRange) {
  for (int v = 0; v < 64; ++v) {
    const int expanded = vga::Expand6To8(static_cast<uint8_t>(v));
    EXPECT_EQ(expanded >> 2, v);
    EXPECT_NEAR(expanded, v * 255.0 / 63.0, 2.0);
  }
}

}  // namespace
