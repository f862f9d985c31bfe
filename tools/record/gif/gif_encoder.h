// Writes an animated GIF of screens, each shown for a given number of centiseconds. Every image
// after the first is only the rectangle whose colours changed; a pixel whose colour did not
// change, whatever its index, is left transparent or drawn in its own colour, whichever makes
// runs the compressor codes in fewer codes (see RowChooser); a screen that changes no colour
// makes no image. Pixels are numbered by a global table of colours in a planned order; an image
// whose colours are not all in it, or that the plan gives one, carries a table of its own.
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/record/frame.h"
#include "backends/record/screen_change.h"
#include "tools/record/geometry.h"
#include "tools/record/gif/colour_plan.h"
#include "tools/record/gif/row_chooser.h"

namespace record {

class GifEncoder {
 public:
  // colours: the global table, in order; the first 256 are used. loop: the count written into
  // the looping extension, 0 for ever. own_table: for each image drawn (screens that change
  // nothing make none), in order, whether it takes a table of its own; images past its end
  // take the global table where they can.
  GifEncoder(Geometry geometry, int loop, const std::vector<Colour>& colours,
             std::vector<bool> own_table = {});

  // The next screen, shown for delay_cs.
  void Put(const Frame& frame, int64_t delay_cs);

  // Ends the stream and returns the whole file.
  std::string Close();

 private:
  // How an image numbers its pixels.
  struct Numbers {
    bool global = false;              // by the global table; else by a table of the image's own
    std::array<int, 256> of_index{};  // -1 for a colour without a number
    int largest = 0;                  // the largest number drawn, "as before" included
    int transparent = -1;             // the number for "as before"; -1 for an opaque image
  };
  Numbers NumberColours(const Frame& frame, const ScreenChange& change) const;
  // The number a colour the image draws takes.
  int NumberOf(Colour colour, const Numbers& numbers, const ScreenChange& change) const;
  void PutImage(const Frame& frame, const ScreenChange& change, int delay_cs);
  void PutDelayOnly(int delay_cs);
  void Lengthen(int64_t delay_cs);
  void PutControl(int delay_cs, int transparent);
  // The numbers of the changed rectangle's pixels at the screen's size, row by row: a pixel whose
  // colour did not change is "as before", or drawn in its own colour where that makes runs.
  const std::vector<uint8_t>& ChooseNumbers(const Frame& frame, const ScreenChange& change,
                                            const Numbers& numbers, int code_size);
  // An image descriptor, its own colour table if it has one, and its compressed pixels.
  void PutImageData(int left, int top, int width, int height, const std::vector<Colour>* own,
                    int code_size, const std::vector<uint8_t>& pixels);

  std::string bytes_;
  Geometry geometry_;
  std::unordered_map<Colour, int> global_;  // colour -> number in the global table
  int images_ = 0;
  size_t drawn_images_ = 0;  // images that drew pixels
  std::vector<bool> own_table_;
  bool any_ = false;
  size_t last_delay_at_ = 0;  // where the delay of the image written last is
  int last_delay_cs_ = 0;
  Frame shown_{};  // what a viewer shows after the images so far
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> plain_, chosen_;  // the rectangle's numbers, left as before or chosen
  std::vector<int16_t> own_;
  RowChooser chooser_;
  LzwCodeCounter counter_;
  Colour canvas_colour_ = 0;  // on a canvas, what the first image draws around the picture
};

}  // namespace record
