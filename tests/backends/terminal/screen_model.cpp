/*
 * Interprets what a terminal display writes into two grids of cells, main and alternate, each cell
 * holding an upper and a lower colour. Feed splits the bytes into escape sequences, three
 * particular UTF-8 characters, spaces, printable text and a few control bytes. An incomplete tail
 * is kept in partial_ until the next call. CSI sequences go to ControlSequence for cursor moves,
 * erasing, colours and modes, and every cell write goes through Put. Anything not understood is
 * appended to unknown_.
 */
#include "tests/backends/terminal/screen_model.h"

#include <algorithm>

namespace testing_support {
namespace {

// Splits parameters on ';' into decimal numbers, with an empty field counting as 0: "1;;3" gives
// {1, 0, 3}. A wholly empty string gives {} rather than {0}.
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers{0};
  bool any = false;
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else {
      numbers.back() = numbers.back() * 10 + (c - '0');
      any = true;
    }
  }
  if (!any && numbers.size() == 1) numbers.clear();
  return numbers;
}

}  // namespace

// alt_ is copied from main_ after it is built, so both screens start as cols*rows default glyphs.
ScreenModel::ScreenModel(int cols, int rows)
    : cols_(cols), rows_(rows), main_(static_cast<size_t>(cols) * rows), alt_(main_) {}

// A write past the last column wraps to the next row only when autowrap is on and a row exists
// below. Otherwise it overwrites the last column. Nothing ever scrolls.
void ScreenModel::Put(uint32_t upper, uint32_t lower) {
  if (col_ >= cols_) {
    if (autowrap_ && row_ + 1 < rows_) {
      col_ = 0;
      ++row_;
    } else {
      col_ = cols_ - 1;
    }
  }
  auto& cell = (alternate_ ? alt_ : main_)[static_cast<size_t>(row_) * cols_ + col_];
  cell = {upper, lower};
  ++col_;
  ++cells_written_;
}

void ScreenModel::ControlSequence(std::string_view parameters, char final_byte) {
  const bool is_private = !parameters.empty() && parameters[0] == '?';
  if (is_private) parameters.remove_prefix(1);
  const std::vector<int> n = Numbers(parameters);
  // A missing or zero parameter takes the fallback, so "\x1b[H" and "\x1b[0;0H" both mean row 1,
  // column 1.
  auto at = [&](size_t i, int fallback) { return i < n.size() && n[i] != 0 ? n[i] : fallback; };
  if (is_private && (final_byte == 'h' || final_byte == 'l')) {
    const bool on = final_byte == 'h';
    for (int mode : n) {
      if (mode == 1049) {
        // Entering the alternate screen from the main one clears it; asking again while already on
        // it does not.
        if (on && !alternate_) std::fill(alt_.begin(), alt_.end(), Glyph{});
        alternate_ = on;
      } else if (mode == 25) {
        cursor_shown_ = on;
      } else if (mode == 7) {
        autowrap_ = on;
      } else if (mode != 2026) {
        unknown_ += "?mode ";
      }
    }
    return;
  }
  switch (final_byte) {
    case 'H':
      // Positions are 1-based, clamped, then made 0-based: "\x1b[40;200H" on 100x30 gives row 29,
      // column 99.
      row_ = std::clamp(at(0, 1), 1, rows_) - 1;
      col_ = std::clamp(at(1, 1), 1, cols_) - 1;
      return;
    case 'C':
      col_ = std::min(col_ + at(0, 1), cols_ - 1);
      return;
    case 'J':
      if (at(0, 0) == 2) {
        auto& screen = alternate_ ? alt_ : main_;
        std::fill(screen.begin(), screen.end(), Glyph{bg_, bg_});
      } else {
        unknown_ += "J ";
      }
      return;
    case 'm':
      if (n.empty()) {
        fg_ = kDefaultForeground;
        bg_ = kDefaultBackground;
      }
      for (size_t i = 0; i < n.size(); ++i) {
        if (n[i] == 0) {
          fg_ = kDefaultForeground;
          bg_ = kDefaultBackground;
        } else if ((n[i] == 38 || n[i] == 48) && i + 4 < n.size() && n[i + 1] == 2) {
          const uint32_t rgb = static_cast<uint32_t>(n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4]);
          (n[i] == 38 ? fg_ : bg_) = rgb;
          i += 4;
        } else if (n[i] == 39) {
          fg_ = kDefaultForeground;
        } else if (n[i] == 49) {
          bg_ = kDefaultBackground;
        } else {
          unknown_ += "m ";
        }
      }
      return;
    case 't':
    case 'c':
      return;  // questions to the terminal
    default:
      unknown_ += std::string("CSI ") + final_byte + ' ';
  }
}

// Prepending partial_ lets a sequence split across calls complete.
void ScreenModel::Feed(std::string_view bytes) {
  std::string text = partial_ + std::string(bytes);
  partial_.clear();
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0x1b) {
      if (i + 1 >= text.size()) break;
      const char kind = text[i + 1];
      if (kind == '[') {
        size_t end = i + 2;
        while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7e)) ++end;
        if (end >= text.size()) break;
        ControlSequence(std::string_view(text).substr(i + 2, end - i - 2), text[end]);
        i = end + 1;
      } else if (kind == 'P') {
        // A DCS string, where sixel images come, is stored whole, including its terminator.
        const size_t end = text.find("\x1b\\", i + 2);
        if (end == std::string::npos) break;
        images_.push_back(text.substr(i, end + 2 - i));
        i = end + 2;
      } else if (kind == '\\') {
        i += 2;  // a string terminator with no string: nothing
      } else {
        unknown_ += "ESC ";
        i += 2;
      }
    } else if (c == 0xe2) {
      if (i + 2 >= text.size()) break;
      const auto last = static_cast<unsigned char>(text[i + 2]);
      if (static_cast<unsigned char>(text[i + 1]) == 0x96 && last == 0x80) {
        // The three characters paint upper fg and lower bg, upper bg and lower fg, or the whole
        // cell fg.
        Put(fg_, bg_);
      } else if (static_cast<unsigned char>(text[i + 1]) == 0x96 && last == 0x84) {
        Put(bg_, fg_);
      } else if (static_cast<unsigned char>(text[i + 1]) == 0x96 && last == 0x88) {
        Put(fg_, fg_);
      } else {
        unknown_ += "utf8 ";
      }
      i += 3;
    } else if (c == ' ') {
      Put(bg_, bg_);
      ++i;
    } else if (c > ' ' && c < 0x7f) {
      Put(fg_, fg_);  // text: shown as its colour, which is all a test here asks of it
      ++i;
    } else if (c == '\r') {
      col_ = 0;
      ++i;
    } else if (c == '\n') {
      // A newline moves down without scrolling or changing the column.
      row_ = std::min(row_ + 1, rows_ - 1);
      ++i;
    } else if (c == '\a') {
      ++i;
    } else {
      unknown_ += "byte ";
      ++i;
    }
  }
  // Whatever stopped the loop early is kept for the next Feed.
  partial_ = text.substr(i);
}

}  // namespace testing_support
