#include "tools/record/gif/gif_lzw.h"

#include <algorithm>
#include <array>
#include <vector>

namespace record {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr uint32_t kCodeLimit = 1u << kMaxCodeBits;  // 4096 codes in all
// The longest run of pixels FillHoles draws in their other number.
constexpr size_t kHole = 2;

// The string table: code of (prefix code, next pixel), by open addressing. Each slot holds both
// in 32 bits, 0 when free (no code made is 0): 32 KB, which stays in the nearest cache.
class StringTable {
 public:
  StringTable() : slots_(kSlots, 0) {}

  void Clear() { std::fill(slots_.begin(), slots_.end(), 0); }

  // The code for key, or -1; where it is missing, slot() is where it goes.
  int Find(uint32_t key) {
    size_t at = (key * 2654435761u) >> (32 - kSlotBits);
    while (const uint32_t slot = slots_[at]) {
      if (slot >> kCodeBits == key) return static_cast<int>(slot & (kCodeLimit - 1));
      at = (at + 1) & (kSlots - 1);
    }
    free_ = at;
    return -1;
  }
  void InsertAtFree(uint32_t key, int code) {
    slots_[free_] = key << kCodeBits | static_cast<uint32_t>(code);
  }

 private:
  static constexpr int kCodeBits = kMaxCodeBits;
  static constexpr int kSlotBits = 13;  // twice the codes: short probes
  static constexpr size_t kSlots = size_t{1} << kSlotBits;
  std::vector<uint32_t> slots_;
  size_t free_ = 0;
};

// Packs codes, least significant bit first, into sub-blocks.
class CodeWriter {
 public:
  explicit CodeWriter(std::string& out) : out_(out) {}

  void Put(uint32_t code, int width) {
    bits_ |= uint64_t{code} << pending_;
    pending_ += width;
    while (pending_ >= 8) {
      Byte(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
      pending_ -= 8;
    }
  }

  void Finish() {
    if (pending_ > 0) Byte(static_cast<uint8_t>(bits_));
    if (used_ > 0) Flush();
    out_.push_back('\0');
  }

 private:
  void Byte(uint8_t byte) {
    if (used_ == block_.size()) Flush();
    block_[used_++] = byte;
  }
  void Flush() {
    out_.push_back(static_cast<char>(used_));
    out_.append(reinterpret_cast<const char*>(block_.data()), used_);
    used_ = 0;
  }

  std::string& out_;
  uint64_t bits_ = 0;
  int pending_ = 0;
  std::array<uint8_t, 255> block_{};
  size_t used_ = 0;
};

// Whether the table has the string (code first) followed by either of the next pixel's numbers.
bool Continues(StringTable& table, uint32_t first, uint32_t next, uint32_t next_or_else) {
  return table.Find(first << 8 | next) >= 0 ||
         (next_or_else != next && table.Find(first << 8 | next_or_else) >= 0);
}

}  // namespace

bool CompressLzw(const uint8_t* pixels, size_t count, int code_size, FullTable when_full,
                 std::string& out, const uint8_t* or_else) {
  out.push_back(static_cast<char>(code_size));
  CodeWriter writer(out);
  const uint32_t clear = 1u << code_size;
  const uint32_t end = clear + 1;
  static thread_local StringTable table;
  table.Clear();
  uint32_t next = end + 1;
  int width = code_size + 1;
  bool filled = false;

  // Numbers the codes cannot carry are no choice.
  const auto has_choice = [&](size_t i) {
    return or_else != nullptr && or_else[i] != pixels[i] && or_else[i] < clear;
  };

  // After each code the width grows if the next code to be made no longer fits.
  auto put = [&](uint32_t code) {
    writer.Put(code, width);
    if (next >= (1u << width) && width < kMaxCodeBits) ++width;
  };

  put(clear);
  if (count > 0) {
    uint32_t current = pixels[0];
    for (size_t i = 1; i < count; ++i) {
      const uint32_t pixel = pixels[i];
      const uint32_t key = current << 8 | pixel;
      const uint32_t current_before = current;
      if (const int code = table.Find(key); code >= 0) {
        current = static_cast<uint32_t>(code);
        // Where the other number goes on longer, it is the better one.
        if (has_choice(i) && i + 1 < count &&
            !Continues(table, current, pixels[i + 1], or_else[i + 1])) {
          if (const int other = table.Find(current_before << 8 | or_else[i]);
              other >= 0 &&
              Continues(table, static_cast<uint32_t>(other), pixels[i + 1], or_else[i + 1])) {
            current = static_cast<uint32_t>(other);
          }
        }
        continue;
      }
      if (has_choice(i)) {
        if (const int code = table.Find(current << 8 | or_else[i]); code >= 0) {
          current = static_cast<uint32_t>(code);
          continue;
        }
      }
      // The new string starts with whichever number the next pixel can follow; the decoder's
      // new code is the old string and that number.
      uint32_t start = pixel;
      if (has_choice(i) && i + 1 < count &&
          !Continues(table, pixel, pixels[i + 1], or_else[i + 1]) &&
          Continues(table, or_else[i], pixels[i + 1], or_else[i + 1])) {
        start = or_else[i];
      }
      put(current);
      if (next < kCodeLimit) {
        table.Find(current << 8 | start);  // missing, as both numbers were; finds its slot
        table.InsertAtFree(current << 8 | start, static_cast<int>(next++));
      } else {
        filled = true;
        if (when_full == FullTable::kClear) {
          put(clear);
          next = end + 1;
          width = code_size + 1;
          table.Clear();
        }
      }
      current = start;
    }
    put(current);
  }
  put(end);
  writer.Finish();
  return filled;
}

namespace {

// The smaller of the two ways of going on when the table is full, appended to out.
void CompressEitherWay(const uint8_t* pixels, size_t count, int code_size, std::string& out,
                       const uint8_t* or_else) {
  const size_t start = out.size();
  if (!CompressLzw(pixels, count, code_size, FullTable::kClear, out, or_else)) return;
  std::string kept;
  CompressLzw(pixels, count, code_size, FullTable::kKeep, kept, or_else);
  if (kept.size() < out.size() - start) out.replace(start, std::string::npos, kept);
}

// The pixels with each hole (a run of at most kHole pixels that may take either number, between
// pixels of the same row that may not) taking its other number first. Returns false when there
// is no hole.
bool FillHoles(const uint8_t* pixels, const uint8_t* or_else, size_t count, size_t row,
               int code_size, std::vector<uint8_t>& filled, std::vector<uint8_t>& filled_or_else) {
  const uint32_t clear = 1u << code_size;
  const auto has_choice = [&](size_t i) { return or_else[i] != pixels[i] && or_else[i] < clear; };
  bool any = false;
  for (size_t row_start = 0; row_start < count; row_start += row) {
    const size_t row_end = std::min(count, row_start + row);
    size_t i = row_start;
    while (i < row_end) {
      if (!has_choice(i)) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < row_end && has_choice(end)) ++end;
      if (i > row_start && end < row_end && end - i <= kHole) {
        if (!any) {
          filled.assign(pixels, pixels + count);
          filled_or_else.assign(or_else, or_else + count);
          any = true;
        }
        for (size_t k = i; k < end; ++k) std::swap(filled[k], filled_or_else[k]);
      }
      i = end;
    }
  }
  return any;
}

}  // namespace

void CompressImageData(const uint8_t* pixels, size_t count, int code_size, std::string& out,
                       const uint8_t* or_else, size_t row) {
  const size_t start = out.size();
  CompressEitherWay(pixels, count, code_size, out, or_else);
  static thread_local std::vector<uint8_t> filled, filled_or_else;
  if (or_else == nullptr || row == 0 ||
      !FillHoles(pixels, or_else, count, row, code_size, filled, filled_or_else)) {
    return;
  }
  std::string other;
  CompressEitherWay(filled.data(), count, code_size, other, filled_or_else.data());
  if (other.size() < out.size() - start) out.replace(start, std::string::npos, other);
}

}  // namespace record
