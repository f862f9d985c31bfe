// Chooses the numbers of a row of an image's pixels where some are free: a pixel whose colour a
// viewer sees unchanged may be left "as before" or drawn in its own colour, and looks the same
// either way. LZW pays per string, so the choice makes runs of one number: the fewest changes of
// number along the row, a pixel drawn in its own colour costing a tenth of a change. A short hole
// in a run of one colour is filled with that colour, and a long stretch stays "as before", which
// the image's other unchanged stretches share (a run the table has already is nearly free).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace record {

class RowChooser {
 public:
  // fixed[k]: the number pixel k takes when it is not drawn by choice ("as before" for a free
  // pixel); own[k]: a free pixel's own colour's number, -1 for a pixel that is not free. before:
  // the number of the pixel just before the row in the image, -1 for none. Returns whether any
  // free pixel is drawn in its own colour, and then writes count numbers to chosen (where two
  // ways tie, the one that draws fewer pixels by choice); else the row is fixed as it is, and
  // chosen is left alone.
  bool Choose(const uint8_t* fixed, const int16_t* own, size_t count, int before, uint8_t* chosen);

 private:
  // Per pixel: bit s set where the cheapest way to state s there comes from state 1 (drawn in
  // its own colour) at the pixel before, else from state 0.
  std::vector<uint8_t> came_from_;
};

}  // namespace record
