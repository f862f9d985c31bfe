// A terminal as far as the terminal display uses one: it follows cursor moves, 24-bit colours,
// erasing, the alternate screen, cursor visibility and the half-block characters, so a test can
// look at what a user would see. Sixel images are kept as they came.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class ScreenModel {
 public:
  static constexpr uint32_t kDefaultBackground = 0xFF000000;  // the user's own background

  ScreenModel(int cols, int rows);

  void Feed(std::string_view bytes);

  // The colours of the upper and lower half of a cell, as drawn.
  uint32_t Upper(int col, int row) const { return Cell(col, row).upper; }
  uint32_t Lower(int col, int row) const { return Cell(col, row).lower; }

  bool alternate() const { return alternate_; }
  bool cursor_shown() const { return cursor_shown_; }
  bool colours_reset() const { return fg_ == kDefaultForeground && bg_ == kDefaultBackground; }
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  const std::vector<std::string>& images() const { return images_; }
  int cells_written() const { return cells_written_; }

  // Bytes the model did not understand; a test may insist there are none.
  const std::string& unknown() const { return unknown_; }

 private:
  static constexpr uint32_t kDefaultForeground = 0xFE000000;
  struct Glyph {
    uint32_t upper = kDefaultBackground, lower = kDefaultBackground;
  };
  const Glyph& Cell(int col, int row) const {
    return (alternate_ ? alt_ : main_)[static_cast<size_t>(row) * cols_ + col];
  }
  void Put(uint32_t upper, uint32_t lower);
  void ControlSequence(std::string_view parameters, char final_byte);

  int cols_, rows_;
  std::vector<Glyph> main_, alt_;
  bool alternate_ = false, cursor_shown_ = true, autowrap_ = true;
  int col_ = 0, row_ = 0;
  uint32_t fg_ = kDefaultForeground, bg_ = kDefaultBackground;
  std::string partial_;
  std::vector<std::string> images_;
  std::string unknown_;
  int cells_written_ = 0;
};

}  // namespace testing_support
