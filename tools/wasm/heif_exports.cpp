// cores/bandsweep-heic.wasm: a HEIC decoded for the converter's core as the native converter
// decodes it (libvips 8.14 over libheif and libde265): the primary image, turned and mirrored as
// its file says (libheif does it, and libvips drops any EXIF orientation after it), in 8-bit RGB,
// or RGBA where it has alpha, through its colour profile into 16-bit sRGB as the native converter
// applies it (lcms2, as the JPEG decoder does; see bandsweep_cores.h).
#include <libheif/heif.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/raw/decode/colour_profile.h"
#include "tools/raw/fit/screen_fit.h"
#include "tools/wasm/outputs.h"
#include "tools/wasm/srgb_profile.h"

#define BS_EXPORT(name) __attribute__((export_name(#name)))

namespace {

int32_t Damaged(const heif_error& error) {
  const std::string reason = error.message != nullptr && *error.message != '\0'
                                 ? std::string(error.message)
                                 : std::string("unreadable");
  return cores::Fail(BS_REFUSED, "damaged HEIC (" + reason + ")");
}

int32_t NotDecodedHere(const std::string& what) {
  return cores::Fail(BS_REFUSED, "a HEIC " + what + ", which the page does not decode");
}

// The raw ICC profile the primary image carries, or nothing.
std::vector<uint8_t> RawProfile(const heif_image_handle* handle) {
  const heif_color_profile_type kind = heif_image_handle_get_color_profile_type(handle);
  if (kind != heif_color_profile_type_prof && kind != heif_color_profile_type_rICC) return {};
  std::vector<uint8_t> profile(heif_image_handle_get_raw_color_profile_size(handle));
  if (profile.empty() ||
      heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok) {
    return {};
  }
  return profile;
}

// libheif's objects, released when the call ends however it ends.
template <typename T, auto Release>
struct Owned {
  T* held = nullptr;
  Owned() = default;
  explicit Owned(T* given) : held(given) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (held != nullptr) Release(held);
  }
};

int32_t Decode(std::span<const uint8_t> bytes) {
  cores::StartCall();
  Owned<heif_context, heif_context_free> context{heif_context_alloc()};
  heif_error error =
      heif_context_read_from_memory_without_copy(context.held, bytes.data(), bytes.size(), nullptr);
  if (error.code != heif_error_Ok) return Damaged(error);
  Owned<heif_image_handle, heif_image_handle_release> handle;
  error = heif_context_get_primary_image_handle(context.held, &handle.held);
  if (error.code != heif_error_Ok) return Damaged(error);

  // The size after the file's turns, which libheif states as libvips reads it.
  const int width = heif_image_handle_get_width(handle.held);
  const int height = heif_image_handle_get_height(handle.held);
  if (width <= 0 || height <= 0) return Damaged({heif_error_Invalid_input, {}, "no size"});
  if (static_cast<long long>(width) * height > raw::kMostPixels) {
    return cores::Fail(BS_REFUSED, raw::TooLargeReason(width, height));
  }
  const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.held);
  if (bits < 0) return Damaged({heif_error_Invalid_input, {}, "no bit depth"});
  if (bits > 8) return NotDecodedHere("of " + std::to_string(bits) + "-bit samples");
  const bool alpha = heif_image_handle_has_alpha_channel(handle.held) != 0;
  const int bands = alpha ? 4 : 3;

  // libheif's default decoding, as libvips asks for it.
  Owned<heif_image, heif_image_release> image;
  Owned<heif_decoding_options, heif_decoding_options_free> options{heif_decoding_options_alloc()};
  error = heif_decode_image(handle.held, &image.held, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            options.held);
  if (error.code == heif_error_Unsupported_feature ||
      error.code == heif_error_Unsupported_filetype) {
    return NotDecodedHere(std::string("compressed otherwise (") + error.message + ")");
  }
  if (error.code != heif_error_Ok) return Damaged(error);
  if (heif_image_get_width(image.held, heif_channel_interleaved) != width ||
      heif_image_get_height(image.held, heif_channel_interleaved) != height) {
    return Damaged({heif_error_Invalid_input, {}, "bad image dimensions on decode"});
  }
  int stride = 0;
  const uint8_t* plane =
      heif_image_get_plane_readonly(image.held, heif_channel_interleaved, &stride);
  if (plane == nullptr) return Damaged({heif_error_Invalid_input, {}, "no image data"});

  const int decoded_stride = width * bands;
  std::vector<uint8_t> stored(static_cast<size_t>(decoded_stride) * height);
  for (int y = 0; y < height; ++y) {
    std::memcpy(&stored[static_cast<size_t>(y) * decoded_stride],
                plane + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(decoded_stride));
  }
  // The decoded image is let go before the profile's work, which needs as much again.
  heif_image_release(image.held);
  image.held = nullptr;

  std::vector<uint8_t> header;
  cores::Append32(header, static_cast<uint32_t>(width));
  cores::Append32(header, static_cast<uint32_t>(height));
  cores::Append32(header, 1);  // upright: libheif has turned it
  // A colour profile libvips hands to its colour engine (a full or a reduced ICC one; it ignores
  // one given by colour primaries, nclx), applied here as the native converter applies it.
  const std::vector<uint8_t> profile = RawProfile(handle.held);
  if (!profile.empty()) {
    const std::optional<std::vector<uint16_t>> srgb =
        raw::ProfileToSrgb16(stored, width, height, bands, profile,
                             {cores::kSrgbProfile, static_cast<size_t>(cores::kSrgbProfileSize)});
    if (srgb) {
      cores::Append32(header, alpha ? BS_DEPTH16_RGBA : BS_DEPTH16_RGB);
      std::vector<uint8_t> bytes(srgb->size() * 2);
      std::memcpy(bytes.data(), srgb->data(), bytes.size());
      cores::AddOutput(std::move(header));
      cores::AddOutput(std::move(bytes));
      return BS_OK;
    }
  }
  // Without one (or with one the colour engine does not take), the stored pixels as RGBA.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  if (alpha) {
    rgba = std::move(stored);
  } else {
    uint8_t* out = rgba.data();
    for (size_t k = 0; k < stored.size(); k += 3, out += 4) {
      out[0] = stored[k];
      out[1] = stored[k + 1];
      out[2] = stored[k + 2];
      out[3] = 255;
    }
  }
  cores::Append32(header, BS_DEPTH8_RGBA);
  cores::AddOutput(std::move(header));
  cores::AddOutput(std::move(rgba));
  return BS_OK;
}

}  // namespace

extern "C" {

BS_EXPORT(bs_heif_decode)
int32_t bs_heif_decode(const uint8_t* file, uint32_t size) {
  if (file == nullptr || size == 0) return cores::Fail(BS_REFUSED, "no file given");
  return Decode({file, size});
}

}  // extern "C"
