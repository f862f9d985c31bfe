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
  kClear,  // a clear code, then a fresh table (the code before 4095 is the last one made)
  kKeep,   // no more codes are made; the full table serves to the end of the image
};

// pixels: count numbers, each below 1 << code_size; code_size from 2 to 8. Appends to out.
// Returns whether the table filled up.
bool CompressLzw(const uint8_t* pixels, size_t count, int code_size, FullTable when_full,
                 std::string& out);

// The smaller of the two ways; the clearing one when they tie.
void CompressImageData(const uint8_t* pixels, size_t count, int code_size, std::string& out);

}  // namespace record
