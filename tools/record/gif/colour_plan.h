// Chooses the order of the GIF's global colour table. An image whose pixels all have low numbers
// in the table can use a smaller LZW code size (the codes start one bit wider than the largest
// number), so the colours that many long images draw go to the front. The transitions change a
// few colours at a time, band by band, which makes this worth a good few percent of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/record/screen_change.h"

namespace record {

struct ImageColours {
  std::vector<Colour> colours;  // the colours the image draws
  bool transparent = false;     // it needs a number of its own for "as before"
  int64_t codes = 0;            // how many LZW codes its pixels take
};

struct ColourPlan {
  // The colours of all images, each once, in table order (possibly more than 256).
  std::vector<Colour> colours;
  // Per image: whether it numbers its colours by a table of its own, which costs 3 bytes per
  // entry but lets its codes start narrower, where the global table's numbers for its colours
  // are high.
  std::vector<bool> own_table;
};

ColourPlan PlanColours(const std::vector<ImageColours>& images);

// Counts the codes an LZW encoder with 8-bit symbols and 12-bit codes emits: the size of an
// image's compressed data apart from the code widths.
class LzwCodeCounter {
 public:
  int64_t Count(const uint8_t* symbols, size_t count);

 private:
  // Open addressing, as an encoder's own table: (prefix << 8 | symbol) << 12 | code; 0 is free.
  std::vector<uint32_t> slots_ = std::vector<uint32_t>(8192, 0);
};

// The bits of an image's compressed data: codes LZW codes after a clear code, starting at
// code_size + 1 bits, widening as the code table fills, starting afresh when it is full.
int64_t LzwBits(int code_size, int64_t codes);

}  // namespace record
