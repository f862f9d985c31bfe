#include "backends/terminal/sixel.h"

#include <sixel.h>

#include <algorithm>
#include <charconv>

#include "backends/terminal/blocks.h"
#include "machine/monitor.h"

namespace host {
namespace {

constexpr char kClearToBlack[] = "\x1b[0;48;2;0;0;0m\x1b[2J\x1b[0m";
constexpr int kMaxScale = 2;
// No font draws a character cell larger than this.
constexpr int kMaxCellPx = 1024;

void AppendNumber(std::string& out, int value) {
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

SixelArea FitSixel(int cols, int rows, int cell_w, int cell_h) {
  // Sizes a terminal reports may lie; within these bounds no product below can overflow.
  cols = std::clamp(cols, 1, kMaxTerminalCells);
  rows = std::clamp(rows, 2, kMaxTerminalCells);
  cell_w = std::clamp(cell_w, 1, kMaxCellPx);
  cell_h = std::clamp(cell_h, 1, kMaxCellPx);
  const int room_w = cols * cell_w, room_h = (rows - 1) * cell_h;
  SixelArea area;
  // Twice the screen's size at most: larger images cost the terminal more than they show.
  int width =
      std::min({room_w, room_h * vga::kAspectWidth / vga::kAspectHeight, kMaxScale * vga::kWidth});
  if (width >= vga::kWidth) width -= width % vga::kWidth;  // whole multiples stay sharp
  area.width_px = std::max(width, 4);
  area.height_px = std::max(area.width_px * vga::kAspectHeight / vga::kAspectWidth, 3);
  area.left = std::max(0, (room_w - area.width_px) / 2 / cell_w);
  area.top = std::max(0, (room_h - area.height_px) / 2 / cell_h);
  return area;
}

SixelPainter::SixelPainter() {
  if (SIXEL_FAILED(sixel_dither_new(&dither_, 256, nullptr))) dither_ = nullptr;
  if (dither_ != nullptr) sixel_dither_set_pixelformat(dither_, SIXEL_PIXELFORMAT_PAL8);
  if (SIXEL_FAILED(sixel_output_new(&output_, &SixelPainter::Collect, this, nullptr))) {
    output_ = nullptr;
  }
}

SixelPainter::~SixelPainter() {
  if (output_ != nullptr) sixel_output_unref(output_);
  if (dither_ != nullptr) sixel_dither_unref(dither_);
}

int SixelPainter::Collect(char* data, int size, void* self) {
  auto* painter = static_cast<SixelPainter*>(self);
  if (painter->sink_ != nullptr && size > 0) {
    painter->sink_->append(data, static_cast<size_t>(size));
  }
  return size;
}

void SixelPainter::Resize(int cols, int rows, int cell_w, int cell_h) {
  area_ = FitSixel(cols, rows, cell_w, cell_h);
  Forget();
}

void SixelPainter::Forget() {
  last_version_.reset();
  must_clear_ = true;
}

bool SixelPainter::Paint(const vga::Screen& screen, std::string& out) {
  if (dither_ == nullptr || output_ == nullptr) return false;
  if (last_version_ == screen.version()) return true;
  const uint8_t* pixels = screen.indices().data();

  // Nearest sampling keeps every pixel a colour index of the screen's own table.
  const int w = area_.width_px, h = area_.height_px;
  scaled_.resize(static_cast<size_t>(w) * h);
  std::vector<int> column(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) column[static_cast<size_t>(x)] = x * vga::kWidth / w;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = pixels + (y * vga::kHeight / h) * vga::kWidth;
    uint8_t* dst = scaled_.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) dst[x] = src[column[static_cast<size_t>(x)]];
  }
  // libsixel takes the palette as it is and does not keep it.
  vga::Palette palette = screen.palette();
  sixel_dither_set_palette(dither_, palette.data());

  std::string image;
  if (must_clear_) image += kClearToBlack;
  image += "\x1b[";
  AppendNumber(image, area_.top + 1);
  image += ';';
  AppendNumber(image, area_.left + 1);
  image += 'H';
  sink_ = &image;
  const SIXELSTATUS status = sixel_encode(scaled_.data(), w, h, 8, dither_, output_);
  sink_ = nullptr;
  if (SIXEL_FAILED(status)) return false;
  must_clear_ = false;
  last_version_ = screen.version();
  out += image;
  return true;
}

}  // namespace host
