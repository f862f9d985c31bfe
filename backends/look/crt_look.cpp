#include "backends/look/crt_look.h"

#include <algorithm>
#include <cmath>

#include "backends/look/crt_shape.h"
#include "backends/look/srgb.h"

namespace look {
namespace {

constexpr double kReach = 3.0;  // deviations beyond which a Gaussian counts as nothing
constexpr int kSubsamples = 8;  // points averaged across each picture pixel, and screen pixel
constexpr float kNegligible = 1e-4f;

// e^x for x <= 0 from additions and multiplications alone, so the weights are the same with any
// C library: the series for a small power, squared back up.
double Exp(double x) {
  int halvings = 0;
  while (x < -0.25) {
    x /= 2;
    ++halvings;
  }
  double term = 1, sum = 1;
  for (int n = 1; n < 12; ++n) {
    term *= x / n;
    sum += term;
  }
  while (halvings-- > 0) sum *= sum;
  return sum;
}

double Gaussian(double distance, double deviation) {
  return Exp(-distance * distance / (2 * deviation * deviation));
}

// The subsample points across [from, to).
double Subsample(double from, double to, int k) {
  return from + (to - from) * (k + 0.5) / kSubsamples;
}

}  // namespace

CrtLook::CrtLook(int width, int height, PixelLayout layout)
    : width_(std::max(1, width)), height_(std::max(1, height)), layout_(layout) {
  MakeColumns();
  MakeRows();
  MakeMask();
  line_linear_.resize(vga::kWidth * 3);
  ring_.resize(static_cast<size_t>(kRing) * width_ * 3);
  sum_.resize(static_cast<size_t>(width_) * 3);
  steps_.resize(static_cast<size_t>(width_) * 3);
}

void CrtLook::MakeColumns() {
  // Each picture pixel averages, over its width, the line blurred: every screen pixel a box of
  // its colour, smoothed by the Gaussian.
  columns_.resize(static_cast<size_t>(width_));
  for (int x = 0; x < width_; ++x) {
    const double left = static_cast<double>(x) * vga::kWidth / width_;
    const double right = static_cast<double>(x + 1) * vga::kWidth / width_;
    const int first = std::max(0, static_cast<int>(std::floor(left - kReach * kSoftness)));
    const int last =
        std::min(vga::kWidth - 1, static_cast<int>(std::floor(right + kReach * kSoftness)));
    std::vector<double> weights;
    for (int pixel = first; pixel <= last; ++pixel) {
      double weight = 0;
      for (int a = 0; a < kSubsamples; ++a) {
        const double at = Subsample(left, right, a);
        for (int b = 0; b < kSubsamples; ++b) {
          weight += Gaussian(Subsample(pixel, pixel + 1, b) - at, kSoftness);
        }
      }
      weights.push_back(weight);
    }
    double total = 0;
    for (double weight : weights) total += weight;
    Taps& taps = columns_[static_cast<size_t>(x)];
    taps.offset = column_weights_.size();
    taps.first = first;
    for (size_t k = 0; k < weights.size(); ++k) {
      const auto weight = static_cast<float>(weights[k] / total);
      if (taps.count == 0 && weight < kNegligible) {
        ++taps.first;
        continue;
      }
      column_weights_.push_back(weight);
      ++taps.count;
    }
    while (taps.count > 1 && column_weights_.back() < kNegligible) {
      column_weights_.pop_back();
      --taps.count;
    }
  }
}

void CrtLook::MakeRows() {
  // Each picture row averages, over its height, the beams of the lines near it. A beam's light
  // falls off from its middle as a Gaussian; how wide depends on the colour, so each line gives a
  // weight for the narrow dark beam and one for the wide bright one, mixed by the colour later.
  rows_.resize(static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    const double top = static_cast<double>(y) * vga::kHeight / height_;
    const double bottom = static_cast<double>(y + 1) * vga::kHeight / height_;
    const int first = std::max(0, static_cast<int>(std::floor(top - 0.5 - kReach * kBrightBeam)));
    const int last = std::min(
        vga::kHeight - 1, static_cast<int>(std::floor(bottom - 0.5 + kReach * kBrightBeam)) + 1);
    Taps& taps = rows_[static_cast<size_t>(y)];
    taps.offset = row_weights_.size();
    taps.first = first;
    for (int line = first; line <= last; ++line) {
      double dark = 0, bright = 0;
      for (int a = 0; a < kSubsamples; ++a) {
        const double distance = Subsample(top, bottom, a) - (line + 0.5);
        dark += Gaussian(distance, kDarkBeam);
        bright += Gaussian(distance, kBrightBeam);
      }
      const auto dark_weight = static_cast<float>(dark / kSubsamples);
      const auto bright_weight = static_cast<float>(bright / kSubsamples);
      if (taps.count == 0 && bright_weight < kNegligible) {
        ++taps.first;
        continue;
      }
      row_weights_.push_back(dark_weight);
      row_weights_.push_back(bright_weight);
      ++taps.count;
    }
    while (taps.count > 1 && row_weights_.back() < kNegligible) {
      row_weights_.resize(row_weights_.size() - 2);
      --taps.count;
    }
  }
}

void CrtLook::MakeMask() {
  // Stripes of red, green and blue, one picture pixel each, side by side.
  mask_.resize(static_cast<size_t>(width_) * 3);
  for (int x = 0; x < width_; ++x) {
    for (int c = 0; c < 3; ++c) {
      mask_[static_cast<size_t>(x) * 3 + c] =
          static_cast<float>(kLinearSteps * kGain * (x % 3 == c ? 1.0 : kMaskLets));
    }
  }
}

const float* CrtLook::SoftLine(int y) {
  const int slot = y % kRing;
  float* soft = ring_.data() + static_cast<size_t>(slot) * width_ * 3;
  if (ring_line_[static_cast<size_t>(slot)] == y) return soft;
  ring_line_[static_cast<size_t>(slot)] = y;

  const uint8_t* indices = indices_ + static_cast<size_t>(y) * vga::kWidth;
  for (int x = 0; x < vga::kWidth; ++x) {
    const float* colour = linear_colours_.data() + indices[x] * 3;
    std::copy_n(colour, 3, line_linear_.data() + x * 3);
  }
  for (int x = 0; x < width_; ++x) {
    const Taps& taps = columns_[static_cast<size_t>(x)];
    const float* weights = column_weights_.data() + taps.offset;
    const float* pixel = line_linear_.data() + taps.first * 3;
    float r = 0, g = 0, b = 0;
    for (int k = 0; k < taps.count; ++k, pixel += 3) {
      r += weights[k] * pixel[0];
      g += weights[k] * pixel[1];
      b += weights[k] * pixel[2];
    }
    soft[x * 3] = r;
    soft[x * 3 + 1] = g;
    soft[x * 3 + 2] = b;
  }
  return soft;
}

const std::vector<RowRun>& CrtLook::Draw(const uint8_t* indices, const vga::Palette& colours,
                                         const ChangedRows& changed, uint32_t* out, size_t pitch) {
  runs_.clear();
  indices_ = indices;
  for (size_t k = 0; k < colours.size(); ++k) linear_colours_[k] = LinearOf(colours[k]);
  ring_line_.fill(-1);
  const SrgbSteps& srgb = SrgbOfSteps();
  const size_t values = static_cast<size_t>(width_) * 3;

  for (int y = 0; y < height_; ++y) {
    const Taps& taps = rows_[static_cast<size_t>(y)];
    bool touched = false;
    for (int k = 0; k < taps.count && !touched; ++k) touched = changed[taps.first + k];
    if (!touched) continue;

    std::fill(sum_.begin(), sum_.end(), 0.0f);
    for (int k = 0; k < taps.count; ++k) {
      const float* soft = SoftLine(taps.first + k);
      const float dark = row_weights_[taps.offset + 2 * k];
      const float widening = row_weights_[taps.offset + 2 * k + 1] - dark;
      // The beam's weight goes from the dark one's to the bright one's with the light it carries.
      for (size_t v = 0; v < values; ++v) sum_[v] += soft[v] * (dark + widening * soft[v]);
    }
    // Light to steps of the sRGB table first, a loop the compiler vectorises; then the lookups.
    constexpr auto kTop = static_cast<float>(kLinearSteps);
    for (size_t v = 0; v < values; ++v) {
      steps_[v] = static_cast<int32_t>(std::min(sum_[v] * mask_[v], kTop) + 0.5f);
    }
    uint32_t* row = out + static_cast<size_t>(y) * pitch;
    const int32_t* step = steps_.data();
    for (int x = 0; x < width_; ++x, step += 3) {
      row[x] = layout_.fixed_bits | uint32_t{srgb[step[0]]} << layout_.red_shift |
               uint32_t{srgb[step[1]]} << layout_.green_shift |
               uint32_t{srgb[step[2]]} << layout_.blue_shift;
    }
    if (!runs_.empty() && runs_.back().first + runs_.back().count == y) {
      ++runs_.back().count;
    } else {
      runs_.push_back({y, 1});
    }
  }
  return runs_;
}

}  // namespace look
