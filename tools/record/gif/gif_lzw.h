// GIF's LZW compression of an image's pixel numbers, as the file stores it: the code size byte,
// the codes packed in sub-blocks of up to 255 bytes, and the empty block that ends them.
//
// Codes start one bit wider than code_size and widen as the table grows to 4096 codes. Where to
// start afresh with a clear code is the encoder's choice: when the table is full, or never (the
// full table serving to the end), or sooner, before the codes widen, where the pixels ahead would
// take fewer bits from a fresh table. Which string each code stands for is the encoder's choice
// too: the longest the table has, or a shorter one that lets the next code reach farther.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace record {

enum class FullTable {
  kClear,  // a clear code, then a fresh table (4095 is the last code made)
  kKeep,   // no more codes are made; the full table serves to the end of the image
  // Before a code that would widen the codes, when the table fills and now and then while it
  // stays full, the pixels ahead are compressed both ways, going on and starting afresh, and the
  // smaller way is taken: pictures whose strings rarely come back keep narrower codes, and a
  // table made for one part of a picture does not weigh on the next.
  kWhereItPays,
};

enum class Parsing {
  kGreedy,        // each code the longest string the table has
  kLookTwoAhead,  // or a shorter one, where the next two codes then reach farther
  // As kLookTwoAhead, but where the next two codes after a few strings reach about as far,
  // whichever of those the next several codes take farthest.
  kLookFarAhead,
};

// pixels: count numbers, each below 1 << code_size; code_size from 2 to 8. Appends to out.
// Returns whether the table filled up.
//
// or_else, when given, is a second number each pixel may take instead, equally right (a pixel
// that did not change may be drawn "as before" or in its own colour); where it has one,
// or_else[i] differs from pixels[i] and is below 1 << code_size (others are ignored). The
// encoder takes whichever makes the current string longer. (The GIF encoder no longer passes
// one: choosing pixel by pixel mixed the two numbers in patterns that cost more later, and it
// chooses by rows itself, see RowChooser.)
bool CompressLzw(const uint8_t* pixels, size_t count, int code_size, FullTable when_full,
                 std::string& out, const uint8_t* or_else = nullptr,
                 Parsing parsing = Parsing::kGreedy);

// The pixels at which an image whose table fills is best cut into pieces, each compressed from a
// fresh table to its end (a clear code between them), ascending: the smallest whole, as far as
// each piece's greedy codes tell. Empty when the table does not fill, or no cut pays.
std::vector<size_t> PlanPieces(const uint8_t* pixels, size_t count, int code_size,
                               const uint8_t* or_else = nullptr);

// As CompressLzw, in pieces, a clear code and a fresh table before each one that starts at a
// pixel of starts (ascending, each inside the image).
bool CompressPieces(const uint8_t* pixels, size_t count, int code_size, FullTable when_full,
                    std::string& out, const uint8_t* or_else, Parsing parsing,
                    const std::vector<size_t>& starts);

// Clearing where it pays, the smaller of the greedy parsing and the one looking far ahead (the
// greedy one where they tie). Where the table filled, that parsing over the pieces PlanPieces
// plans, where smaller. Looking far ahead nearly always wins; the greedy parsing on a few small
// images.
void CompressImageData(const uint8_t* pixels, size_t count, int code_size, std::string& out,
                       const uint8_t* or_else = nullptr);

}  // namespace record
