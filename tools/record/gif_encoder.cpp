#include "tools/record/gif_encoder.h"

#include <algorithm>
#include <array>
#include <bit>

#include "tools/common/tool_error.h"

namespace record {
namespace {

constexpr int kMaxDelayCs = 65535;  // the field is 16 bits

int AppendBytes(GifFileType* gif, const GifByteType* data, int size) {
  static_cast<std::string*>(gif->UserData)
      ->append(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  return size;
}

// giflib copies the maps it is given; this one frees its own.
struct ColourMap {
  explicit ColourMap(const std::vector<Colour>& colours) {
    // A GIF table has a power of two entries, at least 2.
    const auto size = std::max<size_t>(2, std::bit_ceil(colours.size()));
    std::vector<GifColorType> entries(size, GifColorType{0, 0, 0});
    for (size_t k = 0; k < colours.size(); ++k) {
      entries[k] = {static_cast<GifByteType>(colours[k] >> 16),
                    static_cast<GifByteType>(colours[k] >> 8),
                    static_cast<GifByteType>(colours[k])};
    }
    map = GifMakeMapObject(static_cast<int>(size), entries.data());
  }
  ~ColourMap() { GifFreeMapObject(map); }
  ColourMap(const ColourMap&) = delete;
  ColourMap& operator=(const ColourMap&) = delete;
  ColorMapObject* map;
};

int CodeSizeFor(int largest_number) {
  return std::max(2, static_cast<int>(std::bit_width(static_cast<unsigned>(largest_number))));
}

}  // namespace

GifEncoder::GifEncoder(Geometry geometry, int loop, const std::vector<Colour>& colours)
    : geometry_(std::move(geometry)) {
  int error = 0;
  gif_ = EGifOpen(&bytes_, AppendBytes, &error);
  if (gif_ == nullptr) throw tools::ToolError(std::string("GIF: ") + GifErrorString(error));
  EGifSetGifVersion(gif_, true);
  line_.resize(static_cast<size_t>(geometry_.width()));

  // One entry more than the colours when there is room, so an image that draws every colour of
  // the table still has a number free for "as before".
  std::vector<Colour> table(
      colours.begin(),
      colours.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(colours.size(), 256)));
  for (size_t k = 0; k < table.size(); ++k) global_.emplace(table[k], static_cast<int>(k));
  if (table.size() < 256) table.push_back(0);
  const ColourMap global(table);
  Check(EGifPutScreenDesc(gif_, geometry_.width(), geometry_.height(), 8, 0, global.map));

  // The looping extension, as browsers read it.
  Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
  Check(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0"));
  const uint8_t count[3] = {1, static_cast<uint8_t>(loop & 0xFF), static_cast<uint8_t>(loop >> 8)};
  Check(EGifPutExtensionBlock(gif_, 3, count));
  Check(EGifPutExtensionTrailer(gif_));
}

GifEncoder::~GifEncoder() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

void GifEncoder::Check(int result) const {
  if (result == GIF_ERROR)
    throw tools::ToolError(std::string("GIF: ") + GifErrorString(gif_->Error));
}

void GifEncoder::Put(const Frame& frame, int64_t delay_cs) {
  const int first_delay = static_cast<int>(std::min<int64_t>(delay_cs, kMaxDelayCs));
  const ScreenChange change = CompareScreens(any_ ? &shown_ : nullptr, frame);
  if (change.empty()) {
    PutDelayOnly(first_delay);
  } else {
    PutImage(frame, change, first_delay);
  }
  shown_ = frame;
  any_ = true;
  // A delay too long for one image goes on in transparent images.
  for (int64_t rest = delay_cs - first_delay; rest > 0; rest -= kMaxDelayCs) {
    PutDelayOnly(static_cast<int>(std::min<int64_t>(rest, kMaxDelayCs)));
  }
}

void GifEncoder::PutControl(int delay_cs, int transparent) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay_cs;
  control.TransparentColor = transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension));
}

void GifEncoder::PutImage(const Frame& frame, const ScreenChange& change, int delay_cs) {
  // Numbers for the colours drawn: the global table's if it has them all, else a table of the
  // image's own.
  const bool global = std::all_of(change.colours.begin(), change.colours.end(),
                                  [&](Colour c) { return global_.contains(c); });
  std::array<int, 256> number_of_index{};
  std::vector<uint8_t> taken(257, 0);
  int largest = 0;
  for (int k = 0; k < 256; ++k) {
    const Colour colour = ColourOf(frame.palette, k);
    int number = 0;
    if (global) {
      const auto found = global_.find(colour);
      number = found != global_.end() ? found->second : 0;
    } else {
      number = static_cast<int>(std::find(change.colours.begin(), change.colours.end(), colour) -
                                change.colours.begin());
      if (number >= 256) number = 0;  // a colour this image does not draw
    }
    number_of_index[static_cast<size_t>(k)] = number;
  }
  for (Colour colour : change.colours) {
    const int number =
        global ? global_.at(colour)
               : static_cast<int>(std::find(change.colours.begin(), change.colours.end(), colour) -
                                  change.colours.begin());
    taken[static_cast<size_t>(number)] = 1;
    largest = std::max(largest, number);
  }
  // "As before" takes the lowest number no drawn colour has.
  int transparent = -1;
  if (!change.opaque && images_ > 0) {
    transparent = static_cast<int>(std::find(taken.begin(), taken.end(), 0) - taken.begin());
    largest = std::max(largest, transparent);
  }
  PutControl(delay_cs, transparent);

  const int scale = geometry_.scale();
  const int left = change.x0 * scale;
  const int width = (change.x1 - change.x0 + 1) * scale;
  const int top = geometry_.FirstRow(change.y0);
  const int bottom = geometry_.FirstRow(change.y1 + 1);
  const int code_size = CodeSizeFor(largest);
  if (global) {
    // giflib takes the LZW code size from the depth of the table in use: an image whose numbers
    // are all small gets codes that start narrower.
    const int depth = gif_->SColorMap->BitsPerPixel;
    gif_->SColorMap->BitsPerPixel = code_size;
    const int result = EGifPutImageDesc(gif_, left, top, width, bottom - top, false, nullptr);
    gif_->SColorMap->BitsPerPixel = depth;
    Check(result);
  } else {
    std::vector<Colour> own = change.colours;
    own.resize(size_t{1} << code_size, 0);
    const ColourMap colours(own);
    Check(EGifPutImageDesc(gif_, left, top, width, bottom - top, false, colours.map));
  }

  const auto pixel = [&](size_t i) {
    return static_cast<GifPixelType>(change.drawn[i] ? number_of_index[frame.pixels[i]]
                                                     : transparent);
  };
  for (int y = top; y < bottom; ++y) {
    const size_t row = static_cast<size_t>(geometry_.SourceRow(y)) * kWidth;
    GifPixelType* out = line_.data();
    for (int x = change.x0; x <= change.x1; ++x) {
      out = std::fill_n(out, scale, pixel(row + static_cast<size_t>(x)));
    }
    Check(EGifPutLine(gif_, line_.data(), width));
  }
  // giflib keeps its copy of a local table until the next image, which forgets it unfreed when
  // it has none of its own.
  if (gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  ++images_;
}

// A single transparent pixel: the screen stays as it is for delay_cs more.
void GifEncoder::PutDelayOnly(int delay_cs) {
  PutControl(delay_cs, 0);
  const int depth = gif_->SColorMap->BitsPerPixel;
  gif_->SColorMap->BitsPerPixel = 2;
  const int result = EGifPutImageDesc(gif_, 0, 0, 1, 1, false, nullptr);
  gif_->SColorMap->BitsPerPixel = depth;
  Check(result);
  GifPixelType pixel = 0;
  Check(EGifPutLine(gif_, &pixel, 1));
  ++images_;
}

std::string GifEncoder::Close() {
  int error = 0;
  GifFileType* gif = gif_;
  gif_ = nullptr;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) {
    throw tools::ToolError(std::string("GIF: ") + GifErrorString(error));
  }
  return std::move(bytes_);
}

}  // namespace record
