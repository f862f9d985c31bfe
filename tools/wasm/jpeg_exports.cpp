// cores/bandsweep-jpeg.wasm: a JPEG decoded for the converter's core as the native converter
// decodes it (libvips 8.14 over libjpeg-turbo, tools/raw/decode/image_loader.cpp): the same shrink
// while decoding, the same decoder settings, the orientation tag read from the same place (see
// bandsweep_cores.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

// libjpeg's header wants size_t and FILE declared before it.
#include <jpeglib.h>
// The message codes, to tell the data running out from other warnings.
#include <jerror.h>

#include "tools/raw/decode/colour_profile.h"
#include "tools/raw/decode/jpeg_scans.h"
#include "tools/raw/fit/screen_fit.h"
#include "tools/wasm/outputs.h"
#include "tools/wasm/srgb_profile.h"

#define BS_EXPORT(name) __attribute__((export_name(#name)))

namespace {

constexpr int kMarkerApp1 = JPEG_APP0 + 1;
constexpr int kMarkerApp2 = JPEG_APP0 + 2;
// libvips stops a file that keeps warning, as damaged.
constexpr long kMostWarnings = 100;

// libjpeg here has no setjmp to come back through: its error stops the call, the message kept
// for bs_error (see outputs.cpp's libpng errors, which stop the same way).
[[noreturn]] void StopOnError(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, message);
  cores::Fail(BS_REFUSED, std::string("damaged JPEG (") + message + ")");
  __builtin_trap();
}

// Warnings are counted, as libvips counts them, and the data running out is an error: the
// native converter refuses a JPEG cut short.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  ++info->err->num_warnings;
  if (info->err->msg_code == JWRN_JPEG_EOF || info->err->num_warnings >= kMostWarnings) {
    info->err->error_exit(info);
  }
}

uint16_t Read16(const uint8_t* at, bool little) {
  return little ? static_cast<uint16_t>(at[0] | at[1] << 8)
                : static_cast<uint16_t>(at[0] << 8 | at[1]);
}

uint32_t Read32(const uint8_t* at, bool little) {
  return little ? static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16 |
                                        static_cast<uint32_t>(at[3]) << 24)
                : static_cast<uint32_t>(static_cast<uint32_t>(at[0]) << 24 | at[1] << 16 |
                                        at[2] << 8 | at[3]);
}

// The orientation tag of the first Exif block's first directory, as libvips reads it: a whole
// number of any of the integer types, 1 (upright) when it is missing or out of 1 to 8.
int ExifOrientation(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
    if (m->marker != kMarkerApp1 || m->data_length <= 4) continue;
    const std::span<const uint8_t> block(m->data, m->data_length);
    if (std::string(block.begin(), block.begin() + 4) != "Exif") continue;
    // Only the first Exif block counts, however it turns out.
    constexpr size_t kTiffStart = 6;  // after "Exif\0\0"
    if (block.size() < kTiffStart + 8 || block[4] != 0 || block[5] != 0) return raw::kUpright;
    const std::span<const uint8_t> tiff = block.subspan(kTiffStart);
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return raw::kUpright;
    const uint32_t directory = Read32(&tiff[4], little);
    if (directory > tiff.size() || tiff.size() - directory < 2) return raw::kUpright;
    const int entries = Read16(&tiff[directory], little);
    for (int k = 0; k < entries; ++k) {
      const size_t at = directory + 2 + 12 * static_cast<size_t>(k);
      if (at + 12 > tiff.size()) break;
      if (Read16(&tiff[at], little) != 0x0112) continue;
      const int type = Read16(&tiff[at + 2], little);
      long value;
      if (type == 3)
        value = Read16(&tiff[at + 8], little);  // SHORT
      else if (type == 8)
        value = static_cast<int16_t>(Read16(&tiff[at + 8], little));  // SSHORT
      else if (type == 4)
        value = static_cast<int32_t>(Read32(&tiff[at + 8], little));  // LONG
      else if (type == 9)
        value = static_cast<int32_t>(Read32(&tiff[at + 8], little));  // SLONG
      else
        return raw::kUpright;
      return value >= 1 && value <= 8 ? static_cast<int>(value) : raw::kUpright;
    }
    return raw::kUpright;
  }
  return raw::kUpright;
}

// The colour profile as libvips puts it together: each ICC_PROFILE block in the place its
// sequence number gives (a later block of the same number taking it), read up to the first
// place missing.
std::vector<uint8_t> ColourProfile(const jpeg_decompress_struct& info) {
  constexpr int kMostBlocks = 100;
  constexpr size_t kBlockHeader = 14;  // "ICC_PROFILE\0", its number, how many there are
  std::vector<std::span<const uint8_t>> blocks(kMostBlocks);
  for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
    if (m->marker != kMarkerApp2 || m->data_length <= kBlockHeader ||
        std::string(m->data, m->data + 11) != "ICC_PROFILE") {
      continue;
    }
    const int place = m->data[12] - 1;
    if (place >= 0 && place < kMostBlocks) {
      blocks[static_cast<size_t>(place)] = {m->data + kBlockHeader, m->data_length - kBlockHeader};
    }
  }
  std::vector<uint8_t> profile;
  for (const std::span<const uint8_t> block : blocks) {
    if (block.empty()) break;
    profile.insert(profile.end(), block.begin(), block.end());
  }
  return profile;
}

int32_t Decode(std::span<const uint8_t> file, uint32_t fit) {
  cores::StartCall();
  if (fit > BS_FIT_STRETCH) return cores::Fail(BS_REFUSED, "--fit takes cover, contain or stretch");
  if (raw::CountJpegScans(file, raw::kMostJpegScans) > raw::kMostJpegScans) {
    return cores::Fail(BS_REFUSED, "JPEG of more than " + std::to_string(raw::kMostJpegScans) +
                                       " scans, too costly to decode");
  }
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  errors.error_exit = StopOnError;
  errors.emit_message = OnMessage;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_save_markers(&info, kMarkerApp1, 0xffff);
  jpeg_save_markers(&info, kMarkerApp2, 0xffff);
  jpeg_read_header(&info, TRUE);

  // What libvips would turn to sRGB by other roads than the core's (CMYK) is left to the page's
  // other decoder.
  const bool grey = info.out_color_space == JCS_GRAYSCALE;
  const std::vector<uint8_t> profile = ColourProfile(info);
  if (!grey && info.out_color_space != JCS_RGB) {
    jpeg_destroy_decompress(&info);
    return BS_OK;
  }
  const long long pixels = static_cast<long long>(info.image_width) * info.image_height;
  if (pixels > raw::kMostPixels) {
    jpeg_destroy_decompress(&info);
    return cores::Fail(BS_REFUSED, "image too large (" + std::to_string(info.image_width) + " x " +
                                       std::to_string(info.image_height) + " pixels; at most " +
                                       std::to_string(raw::kMostPixels / 1000000) + " megapixels)");
  }

  const int orientation = ExifOrientation(info);
  const bool sideways = raw::TurnsSideways(orientation);
  const int width = static_cast<int>(info.image_width),
            height = static_cast<int>(info.image_height);
  const int shrink = raw::JpegShrinkFor(sideways ? height : width, sideways ? width : height,
                                        static_cast<raw::Fit>(fit));
  // libjpeg's defaults, which libvips keeps: the accurate integer transform, smooth chroma
  // upsampling.
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned int>(shrink);
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = TRUE;
  jpeg_start_decompress(&info);

  // libjpeg rounds a shrunk size up, filling the part pixel; libvips keeps the whole pixels only.
  const int out_width = width / shrink, out_height = height / shrink;
  const int components = info.output_components;
  const size_t row_size = static_cast<size_t>(out_width) * static_cast<size_t>(components);
  std::vector<uint8_t> row(static_cast<size_t>(info.output_width) *
                           static_cast<size_t>(components));
  // The pixels as stored: one or three components.
  std::vector<uint8_t> stored(row_size * static_cast<size_t>(out_height));
  for (int y = 0; y < out_height; ++y) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    std::copy(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(row_size),
              stored.begin() + static_cast<std::ptrdiff_t>(row_size * static_cast<size_t>(y)));
  }
  // The rows past the whole pixels, and the end of the file, are not needed.
  jpeg_abort_decompress(&info);
  jpeg_destroy_decompress(&info);

  std::vector<uint8_t> header;
  cores::Append32(header, static_cast<uint32_t>(out_width));
  cores::Append32(header, static_cast<uint32_t>(out_height));
  cores::Append32(header, static_cast<uint32_t>(orientation));
  std::optional<std::vector<uint16_t>> srgb;
  if (!profile.empty()) {
    srgb =
        raw::ProfileToSrgb16(stored, out_width, out_height, components, profile,
                             {cores::kSrgbProfile, static_cast<size_t>(cores::kSrgbProfileSize)});
    // libvips would replace a profile it cannot take for an RGB picture (decoded otherwise
    // here), and leave a grey picture as it is.
    if (!srgb && !grey) return BS_OK;
  }
  if (srgb) {
    cores::Append32(header, BS_DEPTH16_RGB);
    std::vector<uint8_t> bytes(srgb->size() * 2);
    std::memcpy(bytes.data(), srgb->data(), bytes.size());
    cores::AddOutput(std::move(header));
    cores::AddOutput(std::move(bytes));
    return BS_OK;
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(out_width) * static_cast<size_t>(out_height) * 4);
  uint8_t* out = rgba.data();
  for (size_t k = 0; k < stored.size(); k += static_cast<size_t>(components), out += 4) {
    out[0] = stored[k];
    out[1] = grey ? stored[k] : stored[k + 1];
    out[2] = grey ? stored[k] : stored[k + 2];
    out[3] = 255;
  }
  cores::Append32(header, BS_DEPTH8_RGBA);
  cores::AddOutput(std::move(header));
  cores::AddOutput(std::move(rgba));
  return BS_OK;
}

}  // namespace

extern "C" {

BS_EXPORT(bs_profile_apply)
int32_t bs_profile_apply(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t bands,
                         const uint8_t* profile, uint32_t profile_size) {
  cores::StartCall();
  if (pixels == nullptr || profile == nullptr || width == 0 || height == 0 ||
      static_cast<long long>(width) * height > raw::kMostPixels || (bands != 3 && bands != 4)) {
    return cores::Fail(BS_REFUSED, "pixels of 3 or 4 bands and a profile");
  }
  const size_t size = static_cast<size_t>(width) * height * bands;
  const std::optional<std::vector<uint16_t>> srgb = raw::ProfileToSrgb16(
      {pixels, size}, static_cast<int>(width), static_cast<int>(height), static_cast<int>(bands),
      {profile, profile_size}, {cores::kSrgbProfile, static_cast<size_t>(cores::kSrgbProfileSize)});
  if (!srgb) return BS_OK;  // a profile libvips would not take as it stands: no output
  std::vector<uint8_t> bytes(srgb->size() * 2);
  std::memcpy(bytes.data(), srgb->data(), bytes.size());
  cores::AddOutput(std::move(bytes));
  return BS_OK;
}

BS_EXPORT(bs_jpeg_decode)
int32_t bs_jpeg_decode(const uint8_t* file, uint32_t size, uint32_t fit) {
  if (file == nullptr || size == 0) return cores::Fail(BS_REFUSED, "no file given");
  return Decode({file, size}, fit);
}

}  // extern "C"
