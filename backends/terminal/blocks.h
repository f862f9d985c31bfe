// The graphics screen as character cells: each cell shows two pixels, one above the other, as an
// upper half block in the upper pixel's colour on the lower pixel's colour (24-bit colour). Only
// the cells that changed since the last frame are sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/screen.h"

namespace host {

// A terminal's size is what it says; whatever it says, the picture stays within these: four
// cells to a pixel across show nothing more, and their cost would grow with the lie.
inline constexpr int kMaxTerminalCells = 65535;
inline constexpr int kMaxPictureCells = 4 * vga::kWidth;

// Where the picture sits on a terminal of cols x rows cells: as large as fits at 4:3 (up to
// kMaxPictureCells across), centred. A cell is about twice as tall as wide, so it holds two
// square pixels, one above the other.
struct CellArea {
  int left = 0, top = 0;  // first cell column and row, from 0
  int width = 1;          // cells across
  int height_px = 1;      // half-cell pixels down; the picture covers (height_px + 1) / 2 rows
  int rows() const { return (height_px + 1) / 2; }
  bool operator==(const CellArea&) const = default;
};
CellArea FitCells(int cols, int rows);

// Box-filter weights of one axis: each output pixel averages the source pixels it covers, in
// proportion to how much of each it covers. Sharp at whole multiples, smooth in between.
class AxisSampler {
 public:
  AxisSampler() = default;
  AxisSampler(int source, int output);

  struct Tap {
    uint16_t source;
    uint16_t weight;  // the weights of one output add up to total()
  };
  int outputs() const { return static_cast<int>(first_.size()) - 1; }
  const Tap* begin(int output) const { return taps_.data() + first_[output]; }
  const Tap* end(int output) const { return taps_.data() + first_[output + 1]; }
  uint32_t total() const { return total_; }

 private:
  std::vector<Tap> taps_;
  std::vector<uint32_t> first_{0};
  uint32_t total_ = 1;
};

class BlockPainter {
 public:
  // The terminal has this many cells; everything must be drawn again.
  void Resize(int cols, int rows);

  // The terminal no longer shows what was sent (cleared, or spoilt while stopped).
  void Forget();

  // Appends to out the control sequences and characters that turn the terminal's cells into the
  // screen given; nothing when nothing visible changed. The cursor ends anywhere.
  void Paint(const vga::Screen& screen, std::string& out);

 private:
  void Sample(const vga::Screen& screen);
  void Emit(std::string& out);

  CellArea area_;
  AxisSampler across_, down_;
  std::vector<uint32_t> row_sums_;        // horizontally filtered source rows, 3 channels
  std::vector<uint32_t> sampled_;         // 0xRRGGBB per half-cell pixel
  std::vector<uint64_t> shown_;           // per cell: upper << 32 | lower, or kUnknown
  std::optional<uint32_t> last_version_;  // the screen the last Paint sampled, to skip it again
  bool must_clear_ = true;
};

}  // namespace host
