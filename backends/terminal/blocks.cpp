#include "backends/terminal/blocks.h"

#include <algorithm>
#include <charconv>

#include "machine/monitor.h"

namespace host {
namespace {

constexpr uint64_t kUnknown = ~uint64_t{0};
constexpr uint32_t kNoColour = ~uint32_t{0};

constexpr char kUpperHalf[] = "\xe2\x96\x80";  // upper half block
constexpr char kLowerHalf[] = "\xe2\x96\x84";  // lower half block
constexpr char kFullBlock[] = "\xe2\x96\x88";

// Black behind the picture: the terminal fills erased cells with the current background.
constexpr char kClearToBlack[] = "\x1b[0;48;2;0;0;0m\x1b[2J";

void AppendNumber(std::string& out, int value) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void AppendRgb(std::string& out, uint32_t rgb) {
  AppendNumber(out, static_cast<int>(rgb >> 16));
  out += ';';
  AppendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
  out += ';';
  AppendNumber(out, static_cast<int>(rgb & 0xFF));
}

// What the terminal will draw with, and where, as far as we know.
struct Pen {
  uint32_t fg = kNoColour, bg = 0;  // the clear leaves a black background
  int row = -1, col = -1;

  void MoveTo(int r, int c, std::string& out) {
    if (r == row && c == col) return;
    if (r == row && c > col && col >= 0) {  // forward on the same row: shorter than a full move
      out += "\x1b[";
      if (c - col > 1) AppendNumber(out, c - col);
      out += 'C';
    } else {
      out += "\x1b[";
      AppendNumber(out, r + 1);
      out += ';';
      AppendNumber(out, c + 1);
      out += 'H';
    }
    row = r;
    col = c;
  }

  void Colours(uint32_t new_fg, uint32_t new_bg, std::string& out) {
    const bool set_fg = new_fg != kNoColour && new_fg != fg;
    const bool set_bg = new_bg != kNoColour && new_bg != bg;
    if (!set_fg && !set_bg) return;
    out += "\x1b[";
    if (set_fg) {
      out += "38;2;";
      AppendRgb(out, new_fg);
      fg = new_fg;
    }
    if (set_bg) {
      if (set_fg) out += ';';
      out += "48;2;";
      AppendRgb(out, new_bg);
      bg = new_bg;
    }
    out += 'm';
  }
};

}  // namespace

CellArea FitCells(int cols, int rows) {
  cols = std::clamp(cols, 1, kMaxTerminalCells);
  rows = std::clamp(rows, 1, kMaxTerminalCells);
  CellArea area;
  // 4:3 with square half-cell pixels: width / height_px = 4 / 3.
  area.width = std::max(
      1, std::min({cols, rows * 2 * vga::kAspectWidth / vga::kAspectHeight, kMaxPictureCells}));
  area.height_px = std::clamp(
      (area.width * vga::kAspectHeight + vga::kAspectWidth / 2) / vga::kAspectWidth, 1, rows * 2);
  area.left = (cols - area.width) / 2;
  area.top = (rows - area.rows()) / 2;
  return area;
}

AxisSampler::AxisSampler(int source, int output) : total_(static_cast<uint32_t>(source)) {
  // In units of 1/output of a source pixel, output pixel o covers [o * source, (o + 1) * source)
  // and source pixel s covers [s * output, (s + 1) * output).
  for (int o = 0; o < output; ++o) {
    const int64_t from = int64_t{o} * source, to = from + source;
    for (int64_t s = from / output; s * output < to; ++s) {
      const int64_t overlap = std::min(to, (s + 1) * output) - std::max(from, s * output);
      if (overlap > 0) taps_.push_back({static_cast<uint16_t>(s), static_cast<uint16_t>(overlap)});
    }
    first_.push_back(static_cast<uint32_t>(taps_.size()));
  }
}

void BlockPainter::Resize(int cols, int rows) {
  area_ = FitCells(cols, rows);
  across_ = AxisSampler(vga::kWidth, area_.width);
  // An odd last pixel row leaves the lower halves of the last cell row black.
  down_ = AxisSampler(vga::kHeight, area_.height_px);
  row_sums_.assign(static_cast<size_t>(vga::kHeight) * area_.width * 3, 0);
  sampled_.assign(static_cast<size_t>(area_.rows()) * 2 * area_.width, 0);
  Forget();
}

void BlockPainter::Forget() {
  shown_.assign(static_cast<size_t>(area_.rows()) * area_.width, kUnknown);
  last_version_.reset();
  must_clear_ = true;
}

void BlockPainter::Paint(const vga::Screen& screen, std::string& out) {
  if (shown_.empty()) Resize(80, 24);
  if (last_version_ == screen.version()) return;
  last_version_ = screen.version();
  Sample(screen);
  Emit(out);
}

void BlockPainter::Sample(const vga::Screen& screen) {
  const vga::Palette& palette = screen.palette();
  uint32_t rgb[256];
  for (size_t i = 0; i < 256; ++i) {
    rgb[i] =
        uint32_t{palette[3 * i]} << 16 | uint32_t{palette[3 * i + 1]} << 8 | palette[3 * i + 2];
  }
  const uint8_t* pixels = screen.indices().data();
  // Across first, once per source row; then down.
  const int width = area_.width;
  for (int y = 0; y < vga::kHeight; ++y) {
    const uint8_t* row = pixels + y * vga::kWidth;
    uint32_t* sums = row_sums_.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      uint32_t r = 0, g = 0, b = 0;
      for (const auto* t = across_.begin(x); t != across_.end(x); ++t) {
        const uint32_t c = rgb[row[t->source]];
        r += (c >> 16) * t->weight;
        g += ((c >> 8) & 0xFF) * t->weight;
        b += (c & 0xFF) * t->weight;
      }
      sums[3 * x] = r;
      sums[3 * x + 1] = g;
      sums[3 * x + 2] = b;
    }
  }
  const uint32_t total = across_.total() * down_.total();
  for (int y = 0; y < area_.height_px; ++y) {
    uint32_t* out = sampled_.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      uint32_t r = 0, g = 0, b = 0;
      for (const auto* t = down_.begin(y); t != down_.end(y); ++t) {
        const uint32_t* s = row_sums_.data() + (static_cast<size_t>(t->source) * width + x) * 3;
        r += s[0] * t->weight;
        g += s[1] * t->weight;
        b += s[2] * t->weight;
      }
      out[x] =
          (r + total / 2) / total << 16 | (g + total / 2) / total << 8 | (b + total / 2) / total;
    }
  }
}

void BlockPainter::Emit(std::string& out) {
  Pen pen;
  if (must_clear_) {
    out += kClearToBlack;
    must_clear_ = false;
  } else {
    pen.bg = kNoColour;
  }
  const int width = area_.width;
  for (int row = 0; row < area_.rows(); ++row) {
    const uint32_t* upper = sampled_.data() + static_cast<size_t>(2 * row) * width;
    const uint32_t* lower = upper + width;
    const bool has_lower = 2 * row + 1 < area_.height_px;
    for (int x = 0; x < width; ++x) {
      const uint32_t u = upper[x], l = has_lower ? lower[x] : 0;
      uint64_t& shown = shown_[static_cast<size_t>(row) * width + x];
      const uint64_t cell = uint64_t{u} << 32 | l;
      if (shown == cell) continue;
      shown = cell;
      pen.MoveTo(area_.top + row, area_.left + x, out);
      // Of the equivalent ways to draw the cell, the one that needs the fewest colour changes.
      if (u == l) {
        if (pen.fg == u && pen.bg != u) {
          out += kFullBlock;
        } else {
          pen.Colours(kNoColour, u, out);
          out += ' ';
        }
      } else if ((pen.fg == l) + (pen.bg == u) > (pen.fg == u) + (pen.bg == l)) {
        pen.Colours(l, u, out);
        out += kLowerHalf;
      } else {
        pen.Colours(u, l, out);
        out += kUpperHalf;
      }
      // In the terminal's last column the cursor stays put, pending a wrap; no cell of the
      // picture lies beyond it, so the next one is always reached by a full move.
      ++pen.col;
    }
  }
}

}  // namespace host
