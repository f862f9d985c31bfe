#include "tools/record/gif/gif_encoder.h"

#include <algorithm>
#include <array>
#include <bit>

#include "tools/record/gif/gif_lzw.h"

namespace record {
namespace {

constexpr int kMaxDelayCs = 65535;  // the field is 16 bits

// The file's blocks, as GIF89a lays them out.
constexpr char kSignature[] = "GIF89a";
constexpr char kExtension = '!', kImage = ',', kTrailer = ';';
constexpr uint8_t kApplicationLabel = 0xFF, kGraphicControlLabel = 0xF9;
constexpr uint8_t kColourTableFlag = 0x80;
constexpr uint8_t kEightBitColour = 0x70;  // the screen descriptor's colour resolution
constexpr uint8_t kLeaveInPlace = 1 << 2;  // disposal: the next image draws over this one
constexpr uint8_t kTransparentFlag = 0x01;
constexpr uint8_t kNoTransparency = 0xFF;  // the index field's value when there is none

void PutByte(std::string& out, int byte) { out.push_back(static_cast<char>(byte)); }

void PutWord(std::string& out, int word) {
  PutByte(out, word & 0xFF);
  PutByte(out, (word >> 8) & 0xFF);
}

// A GIF table has a power of two entries, at least 2; the size field holds its bits less one.
int TableBits(size_t colours) {
  return static_cast<int>(std::bit_width(std::max<size_t>(2, std::bit_ceil(colours)) - 1));
}

void PutTable(std::string& out, const std::vector<Colour>& colours) {
  const size_t size = size_t{1} << TableBits(colours.size());
  for (size_t k = 0; k < size; ++k) {
    const Colour colour = k < colours.size() ? colours[k] : 0;
    PutByte(out, static_cast<int>(colour >> 16 & 0xFF));
    PutByte(out, static_cast<int>(colour >> 8 & 0xFF));
    PutByte(out, static_cast<int>(colour & 0xFF));
  }
}

int CodeSizeFor(int largest_number) {
  return std::max(2, static_cast<int>(std::bit_width(static_cast<unsigned>(largest_number))));
}

}  // namespace

GifEncoder::GifEncoder(Geometry geometry, int loop, const std::vector<Colour>& colours,
                       std::vector<bool> own_table)
    : geometry_(std::move(geometry)), own_table_(std::move(own_table)) {
  // One entry more than the colours when there is room, so an image that draws every colour of
  // the table still has a number free for "as before".
  std::vector<Colour> table(
      colours.begin(),
      colours.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(colours.size(), 256)));
  for (size_t k = 0; k < table.size(); ++k) global_.emplace(table[k], static_cast<int>(k));
  if (table.size() < 256) table.push_back(0);

  bytes_ = kSignature;
  PutWord(bytes_, geometry_.canvas_width());
  PutWord(bytes_, geometry_.canvas_height());
  PutByte(bytes_, kColourTableFlag | kEightBitColour | (TableBits(table.size()) - 1));
  PutByte(bytes_, 0);  // background colour
  PutByte(bytes_, 0);  // pixel aspect: not stated
  PutTable(bytes_, table);

  // The looping extension, as browsers read it.
  PutByte(bytes_, kExtension);
  PutByte(bytes_, kApplicationLabel);
  PutByte(bytes_, 11);
  bytes_ += "NETSCAPE2.0";
  PutByte(bytes_, 3);
  PutByte(bytes_, 1);
  PutWord(bytes_, loop);
  PutByte(bytes_, 0);
}

void GifEncoder::Put(const Frame& frame, int64_t delay_cs) {
  ScreenChange change = CompareScreens(any_ ? &shown_ : nullptr, frame, Sameness::kColour);
  if (!any_ && geometry_.on_canvas()) canvas_colour_ = AddCanvasColour(change);
  if (!change.empty()) {
    const int first_delay = static_cast<int>(std::min<int64_t>(delay_cs, kMaxDelayCs));
    PutImage(frame, change, first_delay);
    delay_cs -= first_delay;
  }
  shown_ = frame;
  any_ = true;
  Lengthen(delay_cs);
}

// A screen that changes no colour shows as the image before it for longer: its time goes to that
// image while the delay field holds it, and then to transparent images.
void GifEncoder::Lengthen(int64_t delay_cs) {
  while (delay_cs > 0) {
    const int64_t more = std::min<int64_t>(delay_cs, kMaxDelayCs - last_delay_cs_);
    if (more > 0) {
      last_delay_cs_ += static_cast<int>(more);
      bytes_[last_delay_at_] = static_cast<char>(last_delay_cs_ & 0xFF);
      bytes_[last_delay_at_ + 1] = static_cast<char>(last_delay_cs_ >> 8 & 0xFF);
      delay_cs -= more;
    } else {
      const auto next = static_cast<int>(std::min<int64_t>(delay_cs, kMaxDelayCs));
      PutDelayOnly(next);
      delay_cs -= next;
    }
  }
}

void GifEncoder::PutControl(int delay_cs, int transparent) {
  PutByte(bytes_, kExtension);
  PutByte(bytes_, kGraphicControlLabel);
  PutByte(bytes_, 4);
  PutByte(bytes_, kLeaveInPlace | (transparent >= 0 ? kTransparentFlag : 0));
  last_delay_at_ = bytes_.size();
  last_delay_cs_ = delay_cs;
  PutWord(bytes_, delay_cs);
  PutByte(bytes_, transparent >= 0 ? transparent : kNoTransparency);
  PutByte(bytes_, 0);
}

void GifEncoder::PutImageData(int left, int top, int width, int height,
                              const std::vector<Colour>* own, int code_size,
                              const std::vector<uint8_t>& pixels) {
  PutByte(bytes_, kImage);
  PutWord(bytes_, left);
  PutWord(bytes_, top);
  PutWord(bytes_, width);
  PutWord(bytes_, height);
  if (own != nullptr) {
    // The table has as many entries as the code size can number.
    std::vector<Colour> table = *own;
    table.resize(size_t{1} << code_size, 0);
    PutByte(bytes_, kColourTableFlag | (code_size - 1));
    PutTable(bytes_, table);
  } else {
    PutByte(bytes_, 0);
  }
  CompressImageData(pixels.data(), pixels.size(), code_size, bytes_);
}

GifEncoder::Numbers GifEncoder::NumberColours(const Frame& frame,
                                              const ScreenChange& change) const {
  // Numbers for the colours drawn: the global table's if it has them all and the plan does not
  // give the image a table of its own.
  Numbers numbers;
  const bool own = drawn_images_ < own_table_.size() && own_table_[drawn_images_];
  numbers.global = !own && std::all_of(change.colours.begin(), change.colours.end(),
                                       [&](Colour c) { return global_.contains(c); });
  const auto number_of = [&](Colour colour) { return NumberOf(colour, numbers, change); };
  for (int k = 0; k < 256; ++k) {
    numbers.of_index[static_cast<size_t>(k)] = number_of(ColourOf(frame.palette, k));
  }
  std::vector<uint8_t> taken(257, 0);
  for (Colour colour : change.colours) {
    const int number = number_of(colour);
    taken[static_cast<size_t>(number)] = 1;
    numbers.largest = std::max(numbers.largest, number);
  }
  // "As before" takes the lowest number no drawn colour has.
  if (!change.opaque && images_ > 0) {
    numbers.transparent =
        static_cast<int>(std::find(taken.begin(), taken.end(), 0) - taken.begin());
    numbers.largest = std::max(numbers.largest, numbers.transparent);
  }
  return numbers;
}

int GifEncoder::NumberOf(Colour colour, const Numbers& numbers, const ScreenChange& change) const {
  if (numbers.global) {
    const auto found = global_.find(colour);
    return found != global_.end() ? found->second : -1;
  }
  const auto at = std::find(change.colours.begin(), change.colours.end(), colour);
  const auto number = static_cast<int>(at - change.colours.begin());
  return number < 256 ? number : -1;  // -1 for a colour this image's table lacks
}

const std::vector<uint8_t>& GifEncoder::ChooseNumbers(const Frame& frame,
                                                      const ScreenChange& change,
                                                      const Numbers& numbers, int code_size) {
  const auto width = static_cast<size_t>(change.x1 - change.x0 + 1);
  const auto height = static_cast<size_t>(change.y1 - change.y0 + 1);
  plain_.resize(width * height);
  chosen_.resize(plain_.size());
  own_.resize(width);
  // A free pixel's own colour serves where the image's codes can carry its number (a run is only
  // filled with a colour the image draws, whose number they carry: this keeps it so).
  const int limit = numbers.transparent >= 0 ? 1 << code_size : 0;
  bool any_drawn = false;
  int before = -1;
  for (size_t y = 0; y < height; ++y) {
    const size_t row =
        (static_cast<size_t>(change.y0) + y) * kWidth + static_cast<size_t>(change.x0);
    uint8_t* plain = &plain_[y * width];
    for (size_t x = 0; x < width; ++x) {
      const size_t i = row + x;
      const int number = numbers.of_index[frame.pixels[i]];
      const bool drawn = change.drawn[i] != 0;
      plain[x] = static_cast<uint8_t>(drawn ? number : numbers.transparent);
      own_[x] = static_cast<int16_t>(!drawn && number >= 0 && number < limit ? number : -1);
    }
    // The chosen rows are only made once a row draws by choice; the ones before are as before.
    uint8_t* chosen = &chosen_[y * width];
    if (chooser_.Choose(plain, own_.data(), width, before, chosen)) {
      if (!any_drawn) std::copy_n(plain_.data(), y * width, chosen_.data());
      any_drawn = true;
    } else if (any_drawn) {
      std::copy_n(plain, width, chosen);
    }
    before = (any_drawn ? chosen : plain)[width - 1];
  }
  // Runs that draw unchanged pixels pay where the image's strings would not come back the other
  // way: the two are weighed by their codes, counted at the screen's size.
  if (!any_drawn || counter_.Count(chosen_.data(), chosen_.size()) >=
                        counter_.Count(plain_.data(), plain_.size())) {
    return plain_;
  }
  return chosen_;
}

void GifEncoder::PutImage(const Frame& frame, const ScreenChange& change, int delay_cs) {
  const Numbers numbers = NumberColours(frame, change);
  PutControl(delay_cs, numbers.transparent);

  // An image whose numbers are all small gets codes that start narrower.
  const int scale = geometry_.scale();
  const int left = change.x0 * scale;
  const int width = (change.x1 - change.x0 + 1) * scale;
  const int top = geometry_.FirstRow(change.y0);
  const int bottom = geometry_.FirstRow(change.y1 + 1);
  const int code_size = CodeSizeFor(numbers.largest);
  const std::vector<uint8_t>& chosen = ChooseNumbers(frame, change, numbers, code_size);
  const auto screen_width = static_cast<size_t>(change.x1 - change.x0 + 1);
  const auto row_width = static_cast<size_t>(width);
  pixels_.resize(row_width * static_cast<size_t>(bottom - top));
  for (int y = top; y < bottom; ++y) {
    uint8_t* to = &pixels_[static_cast<size_t>(y - top) * row_width];
    // A screen row shown on more output rows than one is made once.
    if (y > top && geometry_.SourceRow(y) == geometry_.SourceRow(y - 1)) {
      std::copy_n(to - row_width, row_width, to);
      continue;
    }
    const uint8_t* from =
        &chosen[static_cast<size_t>(geometry_.SourceRow(y) - change.y0) * screen_width];
    for (size_t x = 0; x < screen_width; ++x) {
      const uint8_t number = from[x];
      // Not a call to memset per pixel, as compilers make of a loop over the scale.
      if (scale == 1) {
        *to++ = number;
      } else if (scale == 2) {
        to[0] = to[1] = number;
        to += 2;
      } else {
        to = std::fill_n(to, scale, number);
      }
    }
  }
  const std::vector<Colour>* own = numbers.global ? nullptr : &change.colours;
  if (images_ == 0 && geometry_.on_canvas()) {
    // The first image draws the whole canvas: the picture, and black around it.
    const auto black = static_cast<uint8_t>(NumberOf(canvas_colour_, numbers, change));
    const auto canvas_width = static_cast<size_t>(geometry_.canvas_width());
    std::vector<uint8_t> canvas(canvas_width * static_cast<size_t>(geometry_.canvas_height()),
                                black);
    for (int y = top; y < bottom; ++y) {
      std::copy_n(&pixels_[static_cast<size_t>(y - top) * row_width], row_width,
                  &canvas[static_cast<size_t>(y + geometry_.top()) * canvas_width +
                          static_cast<size_t>(left + geometry_.left())]);
    }
    PutImageData(0, 0, geometry_.canvas_width(), geometry_.canvas_height(), own, code_size, canvas);
  } else {
    PutImageData(left + geometry_.left(), top + geometry_.top(), width, bottom - top, own,
                 code_size, pixels_);
  }
  ++images_;
  ++drawn_images_;
}

// A single transparent pixel: the screen stays as it is for delay_cs more.
void GifEncoder::PutDelayOnly(int delay_cs) {
  PutControl(delay_cs, 0);
  PutImageData(0, 0, 1, 1, nullptr, 2, std::vector<uint8_t>{0});
  ++images_;
}

std::string GifEncoder::Close() {
  PutByte(bytes_, kTrailer);
  return std::move(bytes_);
}

}  // namespace record
