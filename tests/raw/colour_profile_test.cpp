// A picture with a colour profile: the core's road (lcms2 into 16-bit sRGB, then the core's fit)
// gives the native converter's fitted picture (libvips' icc_transform, then its fit) to the byte,
// for an sRGB profile, a wide-gamut one, a grey one and a picture with alpha.
#include "tools/raw/decode/colour_profile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tools/raw/decode/vips_session.h"
#include "tools/raw/fit/screen_fit.h"
#include "tools/raw/fit/vips_fit.h"

namespace {

using raw::Fit;

// Asks libvips for one of its built-in profiles by name and copies the blob's bytes into a vector
// before dropping the blob's reference; a failed load gives an empty vector, which the test's
// ASSERT_FALSE then reports.
std::vector<uint8_t> VipsProfile(const char* name) {
  VipsBlob* blob = nullptr;
  if (vips_profile_load(name, &blob, nullptr) != 0 || blob == nullptr) return {};
  size_t size = 0;
  const auto* data = static_cast<const uint8_t*>(vips_blob_get(blob, &size));
  std::vector<uint8_t> bytes(data, data + size);
  vips_area_unref(reinterpret_cast<VipsArea*>(blob));
  return bytes;
}

// A grey profile of gamma 2.2 under D50, as a scanner might write.
std::vector<uint8_t> GreyProfile() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsUInt32Number size = 0;
  // The first call, with a null buffer, only reports the size the profile needs; the second writes
  // it into a vector of exactly that size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  cmsFreeToneCurve(curve);
  return bytes;
}

// Interleaved 8-bit pixels with one to four bands: a horizontal ramp, a vertical ramp with noise
// wrapped to a byte, a 9 by 4 checkerboard of 0 or 190 plus noise (at most 237), and, as a fourth
// band, zero in the left fifth and 15, 95, 175 or 255 by row elsewhere; the seed fixes the noise,
// so a case always gets the same pixels.
std::vector<uint8_t> Pixels(int width, int height, int bands, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * bands);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * bands];
      const int noise = static_cast<int>(random() % 48);
      const int values[4] = {
          x * 255 / std::max(1, width - 1), (y * 255 / std::max(1, height - 1) + noise) & 255,
          ((x / 9 + y / 4) % 2) * 190 + noise, x < width / 5 ? 0 : (y % 4) * 80 + 15};
      for (int c = 0; c < bands; ++c) p[c] = static_cast<uint8_t>(values[c]);
    }
  }
  return pixels;
}

struct Case {
  const char* profile;  // libvips' own profiles by name, or "grey"
  int bands;
  int width, height;
  Fit fit;
  // Orientation tag value; the libvips path reads it from metadata, the core receives it as an
  // argument.
  int orientation;
};

class ProfiledFit : public testing::TestWithParam<Case> {};

// libvips converts through the embedded profile to 16-bit sRGB and fits that, while the core
// converts with ProfileToSrgb16 and fits with FitToScreen16; every output byte must agree.
TEST_P(ProfiledFit, MatchesLibvipsToTheByte) {
  const Case c = GetParam();
  raw::StartVips();
  const std::string name = c.profile;
  const std::vector<uint8_t> profile = name == "grey" ? GreyProfile() : VipsProfile(c.profile);
  const std::vector<uint8_t> srgb = VipsProfile("srgb");
  ASSERT_FALSE(profile.empty());
  ASSERT_FALSE(srgb.empty());
  // Seeding with width plus bands gives each case different noise.
  const std::vector<uint8_t> pixels =
      Pixels(c.width, c.height, c.bands, static_cast<uint32_t>(c.width + c.bands));

  vips::VImage picture =
      vips::VImage::new_from_memory(const_cast<uint8_t*>(pixels.data()), pixels.size(), c.width,
                                    c.height, c.bands, VIPS_FORMAT_UCHAR)
          .copy(vips::VImage::option()->set(
              "interpretation", c.bands == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
  // icc_transform with "embedded" set to true takes the source profile from this metadata.
  picture.set(VIPS_META_ICC_NAME, nullptr, const_cast<uint8_t*>(profile.data()), profile.size());
  // The tag is attached only when it is not upright, so an upright case carries no orientation
  // metadata at all.
  if (c.orientation != raw::kUpright) picture.set(VIPS_META_ORIENTATION, c.orientation);
  const raw::FittedPicture theirs =
      raw::FitToScreen(picture.icc_transform(
                           "srgb", vips::VImage::option()->set("embedded", true)->set("depth", 16)),
                       c.fit);

  const auto srgb16 = raw::ProfileToSrgb16(pixels, c.width, c.height, c.bands, profile, srgb);
  ASSERT_TRUE(srgb16.has_value());
  const raw::FittedPicture ours =
      raw::FitToScreen16(*srgb16, c.bands == 4 ? 4 : 3, c.width, c.height, c.fit, c.orientation);
  ASSERT_EQ(ours.rgba.size(), theirs.rgba.size());
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < ours.rgba.size(); ++i) {
    // The post-increment makes differ zero only for the first mismatch, so first records the
    // earliest differing byte and later ones just add to the count.
    if (ours.rgba[i] != theirs.rgba[i] && differ++ == 0) first = i;
  }
  // Dividing by four turns the byte index into a pixel index, since every fitted pixel has four
  // bytes.
  EXPECT_EQ(differ, 0u) << "first at pixel " << first / 4 << " (" << int{ours.rgba[first]}
                        << " against " << int{theirs.rgba[first]} << ")";
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfiledFit,
                         testing::Values(Case{"srgb", 3, 733, 541, Fit::kCover, 1},
                                         Case{"p3", 3, 733, 541, Fit::kCover, 1},
                                         Case{"p3", 3, 1210, 300, Fit::kContain, 6},
                                         Case{"p3", 4, 400, 389, Fit::kCover, 1},
                                         Case{"srgb", 3, 160, 100, Fit::kStretch, 1},
                                         Case{"grey", 1, 640, 480, Fit::kCover, 1}));

// What libvips would not take as it stands is left to the caller: an RGB profile for grey
// pixels, and bytes that are no profile.
TEST(ProfileToSrgb16, RefusesWhatLibvipsWouldReplace) {
  raw::StartVips();
  const std::vector<uint8_t> srgb = VipsProfile("srgb");
  const std::vector<uint8_t> grey_pixels = Pixels(8, 8, 1, 1);
  // An RGB profile over one-band pixels is refused rather than converted.
  EXPECT_FALSE(raw::ProfileToSrgb16(grey_pixels, 8, 8, 1, srgb, srgb).has_value());
  // Keeping only the first 100 bytes of a real profile yields bytes that no longer parse as one.
  const std::vector<uint8_t> damaged(srgb.begin(), srgb.begin() + 100);
  const std::vector<uint8_t> rgb_pixels = Pixels(8, 8, 3, 1);
  EXPECT_FALSE(raw::ProfileToSrgb16(rgb_pixels, 8, 8, 3, damaged, srgb).has_value());
  // The same pixels with the whole profile convert, so both refusals above come from the profile,
  // not from the pixels.
  EXPECT_TRUE(raw::ProfileToSrgb16(rgb_pixels, 8, 8, 3, srgb, srgb).has_value());
}

}  // namespace
