#include "tools/record/gif/gif_maker.h"

#include <algorithm>
#include <cmath>

#include "tools/record/gif/colour_plan.h"
#include "tools/record/gif/gif_encoder.h"

namespace record {

GifMaker::GifMaker(Geometry geometry, int loop, int64_t hold_cs)
    : geometry_(std::move(geometry)),
      loop_(loop),
      hold_cs_(hold_cs),
      schedule_(100, kMinDelayCs,
                [this](const Frame& frame, int64_t, int64_t delay_cs) { Keep(frame, delay_cs); }) {}

void GifMaker::Add(const Frame& frame, int64_t time_ns) { schedule_.Add(frame, time_ns); }

void GifMaker::Keep(const Frame& frame, int64_t delay_cs) {
  Step step;
  step.delay_cs = delay_cs;
  if (steps_.empty()) {
    first_ = kept_ = frame;
  } else {
    if (frame.palette != kept_.palette) step.palette = frame.palette;
    for (uint32_t i = 0; i < static_cast<uint32_t>(kScreenBytes); ++i) {
      if (frame.pixels[i] != kept_.pixels[i]) step.changes.push_back(i << 8 | frame.pixels[i]);
    }
    kept_ = frame;
  }
  steps_.push_back(std::move(step));
}

template <typename Put>
void GifMaker::Replay(Put put) const {
  Frame frame = first_;
  for (const Step& step : steps_) {
    if (step.palette) frame.palette = *step.palette;
    for (uint32_t change : step.changes) frame.pixels[change >> 8] = static_cast<uint8_t>(change);
    put(frame, step.delay_cs);
  }
}

ColourPlan GifMaker::PlanTable() const {
  std::vector<ImageColours> images;
  LzwCodeCounter counter;
  std::vector<uint8_t> symbols;
  const double enlarged_codes =
      std::sqrt(static_cast<double>(geometry_.width()) * geometry_.height() / (kWidth * kHeight));
  Frame before{};
  bool any = false;
  Replay([&](const Frame& frame, int64_t) {
    ScreenChange change = CompareScreens(any ? &before : nullptr, frame, Sameness::kColour);
    if (!any && geometry_.on_canvas()) AddCanvasColour(change);
    if (!change.empty()) {
      // The image's pixels as symbols: colours numbered as listed, then one for "as before"
      // (an image with all 256 colours has no pixel "as before").
      std::array<uint8_t, 256> symbol_of_index{};
      for (int k = 0; k < 256; ++k) {
        const auto found =
            std::find(change.colours.begin(), change.colours.end(), ColourOf(frame.palette, k));
        symbol_of_index[static_cast<size_t>(k)] =
            static_cast<uint8_t>(std::min<ptrdiff_t>(found - change.colours.begin(), 255));
      }
      const auto as_before = static_cast<uint8_t>(std::min<size_t>(change.colours.size(), 255));
      symbols.clear();
      for (int y = change.y0; y <= change.y1; ++y) {
        for (int x = change.x0; x <= change.x1; ++x) {
          const auto i = static_cast<size_t>(y * kWidth + x);
          symbols.push_back(change.drawn[i] ? symbol_of_index[frame.pixels[i]] : as_before);
        }
      }
      // Counted at the screen's size, which is quick; an enlarged image takes more codes, about
      // as many more as the square root of the enlargement of its area (2.2 to 2.5 times at
      // 640 x 480), and whether a table of its own pays depends on how many.
      const auto codes = static_cast<int64_t>(std::lround(
          static_cast<double>(counter.Count(symbols.data(), symbols.size())) * enlarged_codes));
      images.push_back({change.colours, any && !change.opaque, codes});
    }
    before = frame;
    any = true;
  });
  return PlanColours(images);
}

tools::Outcome<std::string> GifMaker::Finish() {
  if (!schedule_.Finish(hold_cs_)) return tools::Failure{kNoScreen};

  ColourPlan plan = PlanTable();
  GifEncoder encoder(geometry_, loop_, plan.colours, std::move(plan.own_table));
  Replay([&](const Frame& frame, int64_t delay_cs) { encoder.Put(frame, delay_cs); });
  return encoder.Close();
}

}  // namespace record
