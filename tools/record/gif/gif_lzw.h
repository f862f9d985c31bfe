// GIF's LZW compression of an image's pixel numbers, as the file stores it: the code size byte,
// the codes packed in sub-blocks of up to 255 bytes, and the empty block that ends them.
//
// Codes start one bit wider than code_size and widen as the table grows to 4096 codes. What to do
// when it is full is the encoder's choice: start afresh with a clear code, or keep using the full
// table. Pictures with many colours often compress better one way, the transition's frames the
// other, so each image is compressed the second way too whenever the first filled the table, and
// the smaller kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace record {

enum class FullTable {
  kClear,  // a clear code, then a fresh table (4095 is the last code made)
  kKeep,   // no more codes are made; the full table serves to the end of the image
};

// pixels: count numbers, each below 1 << code_size; code_size from 2 to 8. Appends to out.
// Returns whether the table filled up.
//
// or_else, when given, is a second number each pixel may take instead, equally right (a pixel
// that did not change may be drawn "as before" or in its own colour); where it has one,
// or_else[i] differs from pixels[i] and is below 1 << code_size (others are ignored). The
// encoder takes whichever makes the current string longer.
bool CompressLzw(const uint8_t* pixels, size_t count, int code_size, FullTable when_full,
                 std::string& out, const uint8_t* or_else = nullptr);

// The smaller of the two ways; the clearing one when they tie. Given the length of a row, the
// image is also compressed with its short holes (runs of pixels that may take either number,
// between pixels that may not) drawn in their other number, which often lets a row's string go
// on where the first choice broke it; the smaller is kept.
void CompressImageData(const uint8_t* pixels, size_t count, int code_size, std::string& out,
                       const uint8_t* or_else = nullptr, size_t row = 0);

}  // namespace record
