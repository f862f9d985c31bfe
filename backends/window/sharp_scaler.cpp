#include "backends/window/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {

// a and b mixed, b by w/256, each 8-bit component on its own (two at a time, in 16-bit lanes).
uint32_t Blend(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t keep = 256 - w;
  const uint32_t odd = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * w + 0x800080u) >> 8 & 0xFF00FFu;
  const uint32_t even =
      (((a >> 8) & 0xFF00FFu) * keep + ((b >> 8) & 0xFF00FFu) * w + 0x800080u) & 0xFF00FF00u;
  return odd | even;
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::Taps(int screen_size, int picture_size) {
  // The enlargement by whole pixels: at least as large as the picture, so the smoothing only
  // shrinks it and blends at most one picture pixel at each edge of a screen pixel.
  const int factor = std::max(1, (picture_size + screen_size - 1) / screen_size);
  const int enlarged = screen_size * factor;
  std::vector<Tap> taps(static_cast<size_t>(picture_size));
  for (int o = 0; o < picture_size; ++o) {
    // Linear filtering as a graphics card samples: at the centre of each picture pixel, between
    // the two nearest pixels of the enlargement, clamped at the edges.
    const double at = std::max(0.0, (o + 0.5) * enlarged / picture_size - 0.5);
    const int left = std::min(static_cast<int>(at), enlarged - 1);
    const int right = std::min(left + 1, enlarged - 1);
    auto w = static_cast<uint16_t>(std::lround((at - left) * 256));
    auto a = static_cast<uint16_t>(left / factor);
    const auto b = static_cast<uint16_t>(right / factor);
    if (w == 256) a = b;
    if (a == b) w = 0;
    taps[static_cast<size_t>(o)] = {a, w == 0 ? a : b, w};
  }
  return taps;
}

void SharpScaler::Resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  columns_ = Taps(vga::kWidth, width_);
  rows_ = Taps(vga::kHeight, height_);
  row_cache_.assign(static_cast<size_t>(width_) * vga::kHeight, 0);
  drawn_ = false;
}

void SharpScaler::ScaleRow(int y) {
  const uint8_t* indices = shown_.data() + y * vga::kWidth;
  uint32_t* row = CachedRow(y);
  for (int x = 0; x < width_; ++x) {
    const Tap& tap = columns_[static_cast<size_t>(x)];
    const uint32_t a = colours_[indices[tap.a]];
    row[x] = tap.w == 0 ? a : Blend(a, colours_[indices[tap.b]], tap.w);
  }
}

const std::vector<SharpScaler::RowRun>& SharpScaler::Update(const uint8_t* memory,
                                                            const PixelColours& colours,
                                                            uint32_t* out, size_t pitch) {
  runs_.clear();
  if (width_ == 0) return runs_;
  const bool all = !drawn_ || colours != colours_;
  colours_ = colours;
  std::array<bool, vga::kHeight> changed{};
  for (int y = 0; y < vga::kHeight; ++y) {
    uint8_t* shown = shown_.data() + y * vga::kWidth;
    const uint8_t* now = memory + y * vga::kWidth;
    if (!all && std::memcmp(shown, now, vga::kWidth) == 0) continue;
    std::memcpy(shown, now, vga::kWidth);
    changed[static_cast<size_t>(y)] = true;
    ScaleRow(y);
  }
  for (int y = 0; y < height_; ++y) {
    const Tap& tap = rows_[static_cast<size_t>(y)];
    if (!changed[tap.a] && !changed[tap.b]) continue;
    uint32_t* row = out + static_cast<size_t>(y) * pitch;
    const uint32_t* above = CachedRow(tap.a);
    if (tap.w == 0) {
      std::memcpy(row, above, static_cast<size_t>(width_) * sizeof *row);
    } else {
      const uint32_t* below = CachedRow(tap.b);
      for (int x = 0; x < width_; ++x) row[x] = Blend(above[x], below[x], tap.w);
    }
    if (!runs_.empty() && runs_.back().first + runs_.back().count == y) {
      ++runs_.back().count;
    } else {
      runs_.push_back({y, 1});
    }
  }
  drawn_ = true;
  return runs_;
}

}  // namespace host
