// cores/bandsweep-tiff.wasm: a TIFF decoded for the converter's core as the native converter
// decodes it (libvips 8.14 over libtiff, tools/raw/decode/image_loader.cpp): the first directory's
// 8-bit samples as stored (grey, grey and alpha, RGB, RGBA, a palette; grey of 1, 2 or 4 bits
// widened as libvips widens it), the orientation tag read
// as libvips reads it and handed on, so the core fits the picture as stored (see
// bandsweep_cores.h).
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "tools/raw/fit/screen_fit.h"
#include "tools/wasm/outputs.h"

#define BS_EXPORT(name) __attribute__((export_name(#name)))

namespace {

// The file in memory, as libtiff's reader sees it.
struct MemoryFile {
  std::span<const uint8_t> bytes;
  toff_t at = 0;
};

tmsize_t ReadBytes(thandle_t handle, void* into, tmsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (size < 0 || file->at >= file->bytes.size()) return 0;
  const size_t count = std::min<size_t>(static_cast<size_t>(size), file->bytes.size() - file->at);
  std::memcpy(into, file->bytes.data() + file->at, count);
  file->at += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t) { return 0; }

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  const toff_t from = whence == SEEK_CUR ? file->at : whence == SEEK_END ? file->bytes.size() : 0;
  file->at = from + offset;
  return file->at;
}

int CloseNothing(thandle_t) { return 0; }
toff_t FileSize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

// libtiff's first error of the call, for the one line the page shows; its warnings, which libvips
// ignores, are left out.
std::string first_error;

void KeepError(const char* module, const char* format, va_list arguments) {
  if (!first_error.empty()) return;
  char message[512];
  std::vsnprintf(message, sizeof message, format, arguments);
  first_error = module != nullptr && *module != '\0' ? std::string(module) + ": " + message
                                                     : std::string(message);
}

void IgnoreWarning(const char*, const char*, va_list) {}

int32_t Damaged() {
  return cores::Fail(BS_REFUSED,
                     "damaged TIFF (" + (first_error.empty() ? "unreadable" : first_error) + ")");
}

int32_t NotDecodedHere(const std::string& what) {
  return cores::Fail(BS_REFUSED, "a TIFF " + what + ", which the page does not decode");
}

// How one stored row becomes RGBA, as libvips reads the kinds the page decodes.
struct Layout {
  uint16_t photometric = PHOTOMETRIC_RGB;
  uint16_t bits = 8;
  uint16_t samples = 3;
  // A palette's colours, in 8 bits as libvips takes them.
  std::vector<uint8_t> red, green, blue;
};

void RowToRgba(const Layout& layout, const uint8_t* in, int width, uint8_t* out) {
  const int samples = layout.samples;
  for (int x = 0; x < width; ++x, out += 4) {
    if (layout.photometric == PHOTOMETRIC_PALETTE) {
      // Indices of 1, 2, 4 or 8 bits, the first in each byte's high bits.
      const int bit = x * layout.bits;
      const int index = (in[bit / 8] >> (8 - layout.bits - bit % 8)) & ((1 << layout.bits) - 1);
      out[0] = layout.red[static_cast<size_t>(index)];
      out[1] = layout.green[static_cast<size_t>(index)];
      out[2] = layout.blue[static_cast<size_t>(index)];
      out[3] = 255;
      continue;
    }
    const uint8_t* pixel = in + static_cast<ptrdiff_t>(x) * samples;
    if (layout.photometric == PHOTOMETRIC_RGB) {
      out[0] = pixel[0];
      out[1] = pixel[1];
      out[2] = pixel[2];
      out[3] = samples == 4 ? pixel[3] : 255;
    } else if (layout.bits < 8) {
      // Grey of 1, 2 or 4 bits, the first in each byte's high bits, widened to 8 bits by
      // repeating them, as libvips widens them.
      const int bit = x * layout.bits;
      const int level = (in[bit / 8] >> (8 - layout.bits - bit % 8)) & ((1 << layout.bits) - 1);
      const auto grey = static_cast<uint8_t>(level * 255 / ((1 << layout.bits) - 1));
      out[0] = out[1] = out[2] = layout.photometric == PHOTOMETRIC_MINISWHITE ? 255 - grey : grey;
      out[3] = 255;
    } else {
      // Grey: libvips turns the first sample of a picture stored white at 0 the other way.
      const uint8_t grey = layout.photometric == PHOTOMETRIC_MINISWHITE ? 255 - pixel[0] : pixel[0];
      out[0] = out[1] = out[2] = grey;
      out[3] = samples == 2 ? pixel[1] : 255;
    }
  }
}

// The kind of picture, refused in one line where the page does not decode it as libvips does.
int32_t ReadLayout(TIFF* tiff, Layout& layout) {
  uint16_t compression = COMPRESSION_NONE, sample_format = SAMPLEFORMAT_UINT,
           planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  if (!TIFFIsCODECConfigured(compression)) {
    const TIFFCodec* codec = TIFFFindCODEC(compression);
    return NotDecodedHere("compressed as " + (codec != nullptr
                                                  ? std::string(codec->name)
                                                  : "scheme " + std::to_string(compression)));
  }
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric)) {
    first_error = "no photometric interpretation";
    return Damaged();
  }
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sample_format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  if (sample_format == SAMPLEFORMAT_VOID) sample_format = SAMPLEFORMAT_UINT;  // as libvips
  const bool few_bits = layout.bits == 1 || layout.bits == 2 || layout.bits == 4;
  const bool grey_kind =
      layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE;
  if (layout.bits != 8 && !(few_bits && (grey_kind || layout.photometric == PHOTOMETRIC_PALETTE))) {
    return NotDecodedHere("of " + std::to_string(layout.bits) + "-bit samples");
  }
  if (sample_format != SAMPLEFORMAT_UINT) return NotDecodedHere("of signed or floating samples");
  if (planar != PLANARCONFIG_CONTIG) return NotDecodedHere("stored plane by plane");

  uint16_t extra_count = 0;
  uint16_t* extra_kinds = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra_kinds) && extra_count > 0 &&
      extra_kinds[0] == EXTRASAMPLE_ASSOCALPHA) {
    return NotDecodedHere("with premultiplied alpha");
  }
  const uint16_t p = layout.photometric;
  const bool grey = grey_kind && (layout.samples == 1 || (layout.samples == 2 && !few_bits));
  const bool rgb = p == PHOTOMETRIC_RGB && (layout.samples == 3 || layout.samples == 4);
  const bool palette = p == PHOTOMETRIC_PALETTE && layout.samples == 1;
  if (!grey && !rgb && !palette) {
    return NotDecodedHere("of photometric interpretation " + std::to_string(p) + " and " +
                          std::to_string(layout.samples) + " samples a pixel");
  }
  if (palette) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) {
      first_error = "bad colormap";
      return Damaged();
    }
    const size_t colours = size_t{1} << layout.bits;
    // Old palettes were of 8 bits: when no colour has a high byte, libvips takes the low one.
    const bool wide = std::any_of(red, red + colours, [](uint16_t v) { return v >> 8; }) ||
                      std::any_of(green, green + colours, [](uint16_t v) { return v >> 8; }) ||
                      std::any_of(blue, blue + colours, [](uint16_t v) { return v >> 8; });
    const auto narrow = [wide](uint16_t v) {
      return static_cast<uint8_t>(wide ? v >> 8 : v & 0xff);
    };
    for (size_t k = 0; k < colours; ++k) {
      layout.red.push_back(narrow(red[k]));
      layout.green.push_back(narrow(green[k]));
      layout.blue.push_back(narrow(blue[k]));
    }
  }
  return BS_OK;
}

// Every row of the first directory, strip by strip or tile by tile, into RGBA.
bool ReadPixels(TIFF* tiff, const Layout& layout, int width, int height,
                std::vector<uint8_t>& rgba) {
  const size_t out_row = static_cast<size_t>(width) * 4;
  if (TIFFIsTiled(tiff)) {
    uint32_t tile_width = 0, tile_height = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tile_height);
    const tmsize_t tile_size = TIFFTileSize(tiff), tile_row = TIFFTileRowSize(tiff);
    if (tile_width == 0 || tile_height == 0 || tile_size <= 0) return false;
    std::vector<uint8_t> tile(static_cast<size_t>(tile_size));
    std::vector<uint8_t> row(static_cast<size_t>(tile_width) * 4);
    for (uint32_t top = 0; top < static_cast<uint32_t>(height); top += tile_height) {
      for (uint32_t left = 0; left < static_cast<uint32_t>(width); left += tile_width) {
        if (TIFFReadTile(tiff, tile.data(), left, top, 0, 0) < 0) return false;
        const uint32_t across = std::min(tile_width, static_cast<uint32_t>(width) - left);
        const uint32_t down = std::min(tile_height, static_cast<uint32_t>(height) - top);
        for (uint32_t y = 0; y < down; ++y) {
          RowToRgba(layout, &tile[static_cast<size_t>(y) * static_cast<size_t>(tile_row)],
                    static_cast<int>(tile_width), row.data());
          std::memcpy(&rgba[(top + y) * out_row + static_cast<size_t>(left) * 4], row.data(),
                      static_cast<size_t>(across) * 4);
        }
      }
    }
    return true;
  }
  uint32_t rows_per_strip = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
  rows_per_strip = std::clamp<uint32_t>(rows_per_strip, 1, static_cast<uint32_t>(height));
  const tmsize_t row_size = TIFFScanlineSize(tiff);
  if (row_size <= 0) return false;
  std::vector<uint8_t> strip(static_cast<size_t>(row_size) * rows_per_strip);
  for (uint32_t top = 0; top < static_cast<uint32_t>(height); top += rows_per_strip) {
    const uint32_t down = std::min(rows_per_strip, static_cast<uint32_t>(height) - top);
    const tmsize_t wanted = row_size * static_cast<tmsize_t>(down);
    // A strip that gives fewer bytes than its rows take is cut short: libvips refuses it.
    if (TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, top, 0), strip.data(), wanted) !=
        wanted) {
      return false;
    }
    for (uint32_t y = 0; y < down; ++y) {
      RowToRgba(layout, &strip[static_cast<size_t>(y) * static_cast<size_t>(row_size)], width,
                &rgba[(top + y) * out_row]);
    }
  }
  return true;
}

int32_t Decode(std::span<const uint8_t> bytes) {
  cores::StartCall();
  first_error.clear();
  TIFFSetErrorHandler(KeepError);
  TIFFSetWarningHandler(IgnoreWarning);
  MemoryFile file{bytes};
  // "m": no mapping of the file, which is in memory already.
  TIFF* tiff = TIFFClientOpen("photo", "rm", &file, ReadBytes, WriteNothing, Seek, CloseNothing,
                              FileSize, MapNothing, UnmapNothing);
  if (tiff == nullptr) return Damaged();
  struct Closer {
    TIFF* tiff;
    ~Closer() { TIFFClose(tiff); }
  } closer{tiff};

  uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0) {
    if (first_error.empty()) first_error = "no size";
    return Damaged();
  }
  if (static_cast<unsigned long long>(width) * height > raw::kMostPixels) {
    return cores::Fail(BS_REFUSED, raw::TooLargeReason(width, height));
  }
  Layout layout;
  if (const int32_t status = ReadLayout(tiff, layout); status != BS_OK) return status;

  uint16_t tag = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &tag);
  const int orientation = std::clamp<int>(tag, 1, 8);  // as libvips clips an odd value

  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  if (!ReadPixels(tiff, layout, static_cast<int>(width), static_cast<int>(height), rgba)) {
    return Damaged();
  }

  std::vector<uint8_t> header;
  cores::Append32(header, width);
  cores::Append32(header, height);
  cores::Append32(header, static_cast<uint32_t>(orientation));
  cores::AddOutput(std::move(header));
  cores::AddOutput(std::move(rgba));
  // The colour profile, which the native converter applies and this decoder does not.
  uint32_t profile_size = 0;
  void* profile = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profile_size, &profile) && profile_size > 0) {
    const auto* start = static_cast<const uint8_t*>(profile);
    cores::AddOutput(std::vector<uint8_t>(start, start + profile_size));
  }
  return BS_OK;
}

}  // namespace

extern "C" {

BS_EXPORT(bs_tiff_decode)
int32_t bs_tiff_decode(const uint8_t* file, uint32_t size) {
  if (file == nullptr || size == 0) return cores::Fail(BS_REFUSED, "no file given");
  return Decode({file, size});
}

}  // extern "C"
