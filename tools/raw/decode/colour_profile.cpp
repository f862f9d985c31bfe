/*
 * Converts 8-bit pixels, tagged with an embedded ICC profile, into 16-bit sRGB through lcms2,
 * using the intent and flags that libvips' icc_transform uses by default. Both profiles are opened
 * from memory, each must support that intent in its direction, and the input's colour space must
 * match the band count. When anything is refused it gives no value, and the unique_ptr owners free
 * whatever had been opened.
 */
#include "tools/raw/decode/colour_profile.h"

#include <lcms2.h>

#include <memory>

namespace raw {
namespace {

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};

// libvips' defaults for icc_transform, which the native converter keeps.
constexpr cmsUInt32Number kIntent = INTENT_RELATIVE_COLORIMETRIC;
// Without lcms2's one-pixel cache every pixel is transformed alone, as libvips asks for it.
constexpr cmsUInt32Number kFlags = cmsFLAGS_NOCACHE;

// Null when lcms2 cannot read the bytes, or when the profile lacks the relative colorimetric
// intent for this direction; the caller treats both the same.
Profile Open(std::span<const uint8_t> bytes, cmsUInt32Number direction) {
  Profile profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
  if (profile && !cmsIsIntentSupported(profile.get(), kIntent, direction)) profile.reset();
  return profile;
}

}  // namespace

std::optional<std::vector<uint16_t>> ProfileToSrgb16(std::span<const uint8_t> pixels, int width,
                                                     int height, int bands,
                                                     std::span<const uint8_t> profile,
                                                     std::span<const uint8_t> srgb_profile) {
  // Only grey, RGB or RGBA pixels packed with no padding are accepted: a 2 x 2 RGBA image needs
  // exactly 16 bytes.
  if (width < 1 || height < 1 || (bands != 1 && bands != 3 && bands != 4)) return std::nullopt;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (pixels.size() != count * static_cast<size_t>(bands)) return std::nullopt;
  const Profile in = Open(profile, LCMS_USED_AS_INPUT);
  const Profile out = Open(srgb_profile, LCMS_USED_AS_OUTPUT);
  // The output must be RGB, and the input grey for one band and RGB for three or four, the fourth
  // band being alpha, which the transform never sees.
  if (!in || !out || cmsGetColorSpace(out.get()) != cmsSigRgbData) return std::nullopt;
  const bool grey = bands == 1;
  if (cmsGetColorSpace(in.get()) != (grey ? cmsSigGrayData : cmsSigRgbData)) return std::nullopt;
  const std::unique_ptr<void, TransformDeleter> transform(cmsCreateTransform(
      in.get(), grey ? TYPE_GRAY_8 : TYPE_RGB_8, out.get(), TYPE_RGB_16, kIntent, kFlags));
  if (!transform) return std::nullopt;

  // libvips transforms the colour alone and joins the alpha band again, cast to 16 bits.
  const int out_bands = bands == 4 ? 4 : 3;
  std::vector<uint16_t> srgb(count * static_cast<size_t>(out_bands));
  // Grey or RGB pixels are packed tightly, so one call transforms them all, and grey comes out as
  // three equal-count RGB bands.
  if (bands != 4) {
    cmsDoTransform(transform.get(), pixels.data(), srgb.data(),
                   static_cast<cmsUInt32Number>(count));
    return srgb;
  }
  // With alpha, each row is split into its colour, which is transformed, and its alpha, which is
  // interleaved again afterwards.
  std::vector<uint8_t> colour(static_cast<size_t>(width) * 3);
  std::vector<uint16_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* in_row = &pixels[static_cast<size_t>(y) * static_cast<size_t>(width) * 4];
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) colour[static_cast<size_t>(x) * 3 + c] = in_row[x * 4 + c];
    }
    cmsDoTransform(transform.get(), colour.data(), row.data(), static_cast<cmsUInt32Number>(width));
    uint16_t* out_row = &srgb[static_cast<size_t>(y) * static_cast<size_t>(width) * 4];
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) out_row[x * 4 + c] = row[static_cast<size_t>(x) * 3 + c];
      // Alpha is copied as its 8-bit value, not scaled: an opaque 255 stays 255, while a colour
      // component of 255 comes out as 65535.
      out_row[x * 4 + 3] = in_row[x * 4 + 3];
    }
  }
  return srgb;
}

}  // namespace raw
