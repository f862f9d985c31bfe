#include "tools/raw/quantise/quantizer.h"

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
#include <string>

#include "tools/raw/fit/colour.h"
#include "tools/raw/quantise/nearest_colour.h"
#include "tools/raw/quantise/ordered_dither.h"
#include "tools/raw/quantise/palette_refinement.h"

namespace raw {
namespace {

struct LiqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <typename T>
using Liq = std::unique_ptr<T, LiqDeleter>;

// The quantiser's palette is where ours starts; it is then refined by the error the PSNR
// measures. A single picture gets the quantiser's slowest, most thorough search, which costs a
// quarter of a second for one with tens of thousands of colours. A pair needs several palettes to
// weigh its pictures, so it gets the fastest, and colours closer than the screen's levels count as
// one: our rounds make up what that loses.
struct Search {
  int speed;
  int posterization;  // low bits of each component the quantiser ignores
};
constexpr Search kThorough{1, 0};
constexpr Search kQuick{10, 2};

// Rounds of refinement: free to move anywhere, then on the colours the screen shows. Palettes
// that only weigh a pair get fewer than the palette kept.
constexpr int kWeighingRounds = 8;
constexpr int kFinalRounds = 16;
constexpr int kShownRounds = 8;

// Weighing a pair stops after this many palettes, or once no picture loses more than this
// factor (in squared error) beyond what the other loses.
constexpr int kBalanceRounds = 4;
constexpr double kBalancedEnough = 1.1;

// The quantiser's steps, until one fails: then the rest are skipped and the first failure says
// why.
class Steps {
 public:
  bool Check(liq_error error, const char* step) {
    if (error != LIQ_OK && !failure_) {
      failure_ = Failure{std::string("colour quantisation failed while ") + step + " (error " +
                         std::to_string(error) + ")"};
    }
    return ok();
  }
  template <typename T>
  Liq<T> Made(T* made, const char* step) {
    if (made == nullptr && !failure_) {
      failure_ = Failure{std::string("out of memory while ") + step};
    }
    return Liq<T>(made);
  }
  bool ok() const { return !failure_; }
  const Failure& failure() const { return *failure_; }

 private:
  std::optional<Failure> failure_;
};

Liq<liq_image> MakeImage(Steps& steps, const liq_attr* attr, const FittedPicture& picture) {
  return steps.Made(liq_image_create_rgba(attr, picture.rgba.data(), picture.placement.width,
                                          picture.placement.height, 0),
                    "reading the picture");
}

bool LeavesBars(const Placement& p) { return p.width < kScreenWidth || p.height < kScreenHeight; }

// At most 256 colours for the pictures, each moved to the nearest colour the colour table can
// show, none twice. A picture's weight (0 to 1) says how much its pixels count.
Outcome<std::vector<Rgb8>> ChooseColours(std::span<const FittedPicture> pictures,
                                         std::span<const double> weights, bool keep_black,
                                         Search search) {
  Steps steps;
  Liq<liq_attr> attr = steps.Made(liq_attr_create(), "starting the quantiser");
  if (!steps.ok() ||
      !steps.Check(liq_set_max_colors(attr.get(), 256), "setting the number of colours") ||
      !steps.Check(liq_set_speed(attr.get(), search.speed), "setting the speed") ||
      !steps.Check(liq_set_min_posterization(attr.get(), search.posterization),
                   "setting the posterization")) {
    return steps.failure();
  }
  Liq<liq_histogram> histogram = steps.Made(liq_histogram_create(attr.get()), "counting colours");
  for (size_t i = 0; i < pictures.size() && steps.ok(); ++i) {
    Liq<liq_image> image = MakeImage(steps, attr.get(), pictures[i]);
    if (!steps.ok()) break;
    if (weights[i] < 1) {
      std::vector<unsigned char> importance(
          pictures[i].rgba.size() / 4,
          static_cast<unsigned char>(std::clamp<long>(std::lround(255 * weights[i]), 1, 255)));
      if (!steps.Check(liq_image_set_importance_map(image.get(), importance.data(),
                                                    importance.size(), LIQ_COPY_PIXELS),
                       "weighing the picture")) {
        break;
      }
    }
    steps.Check(liq_histogram_add_image(histogram.get(), attr.get(), image.get()),
                "counting colours");
  }
  if (steps.ok() && keep_black) {
    steps.Check(liq_histogram_add_fixed_color(histogram.get(), liq_color{0, 0, 0, 255}, 0),
                "keeping black");
  }
  liq_result* made = nullptr;
  if (!steps.ok() || !steps.Check(liq_histogram_quantize(histogram.get(), attr.get(), &made),
                                  "choosing colours")) {
    return steps.failure();
  }
  Liq<liq_result> result(made);

  const liq_palette* palette = liq_get_palette(result.get());
  std::vector<Rgb8> colours;
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color& c = palette->entries[i];
    const Rgb8 shown = Displayable(Rgb8{c.r, c.g, c.b});
    if (std::find(colours.begin(), colours.end(), shown) == colours.end()) {
      colours.push_back(shown);
    }
  }
  return colours;
}

// A picture's colours, counted exactly and gathered into cells.
struct Counted {
  ColourHistogram histogram;
  WeighedColours exact;
  WeighedColours cells;
};

// The squared error of the pictures, each picture's pixels counting its weight.
double WeighedError(std::span<const Counted> counted, std::span<const double> weights,
                    const Refinement& refined) {
  double sum = 0;
  for (size_t i = 0; i < counted.size(); ++i) {
    sum += weights[i] * static_cast<double>(counted[i].histogram.pixels()) * refined.errors[i];
  }
  return sum;
}

// The quantiser's colours refined. Rounds free to move anywhere help most where the error is
// large; where it is already near what the screen's levels alone cost, leaving those levels does
// more harm than good, so both ways are tried and the better palette kept.
enum class Finish {
  kCells,   // over cells only: a palette that only weighs a pair
  kSooner,  // the ways compared over cells, the better one finished over the exact colours
  kSurest,  // both ways finished over the exact colours: never worse than the quantiser's
};
// Guesses, when given, are each cell's nearest colour, as in Refinement::nearest.
Refinement Refined(std::vector<Rgb8> colours, std::span<const Counted> counted,
                   std::span<const double> weights, bool keep_black, Finish finish,
                   std::span<const uint8_t> guesses = {}) {
  std::vector<PictureColours> cells, exact;
  for (size_t i = 0; i < counted.size(); ++i) {
    cells.push_back({&counted[i].cells, weights[i]});
    exact.push_back({&counted[i].exact, weights[i]});
  }
  const Rgb8 black[] = {{0, 0, 0}};
  const std::span<const Rgb8> fixed =
      keep_black ? std::span<const Rgb8>(black) : std::span<const Rgb8>();
  const auto shown = [&](std::vector<Rgb8> palette, std::span<const PictureColours> over,
                         std::span<const uint8_t> guesses) {
    return RefinePalette(std::move(palette), over, fixed, 0, kShownRounds, guesses);
  };
  // A colour's nearest is likely its cell's.
  const auto exact_guesses = [&](std::span<const uint8_t> over_cells) {
    std::vector<uint8_t> exact_guesses;
    if (over_cells.empty()) return exact_guesses;
    size_t first = 0;
    for (const Counted& picture : counted) {
      for (const uint32_t cell : picture.cells.cell_of_colour) {
        exact_guesses.push_back(over_cells[first + cell]);
      }
      first += picture.cells.colours.size();
    }
    return exact_guesses;
  };
  const auto better = [&](Refinement a, Refinement b) {
    return WeighedError(counted, weights, a) <= WeighedError(counted, weights, b) ? a : b;
  };
  switch (finish) {
    case Finish::kCells:
      return RefinePalette(std::move(colours), cells, fixed, kWeighingRounds, kShownRounds,
                           guesses);
    case Finish::kSooner: {
      Refinement moved = RefinePalette(colours, cells, fixed, kFinalRounds, kShownRounds, guesses);
      Refinement chosen = better(shown(std::move(colours), cells, guesses), std::move(moved));
      return shown(std::move(chosen.palette), exact, exact_guesses(chosen.nearest));
    }
    case Finish::kSurest:
      break;
  }
  Refinement moved = RefinePalette(colours, cells, fixed, kFinalRounds, 0, guesses);
  return better(shown(std::move(colours), exact, exact_guesses(guesses)),
                shown(std::move(moved.palette), exact, exact_guesses(moved.nearest)));
}

// One palette for all the pictures. Counting every pixel alike would let a picture with many
// colours crowd out the other, so a pair is weighed until each picture loses about as much
// against a palette of its own.
// The palette comes with each exact colour's nearest in it.
Outcome<Refinement> SharedColours(std::span<const FittedPicture> pictures,
                                  std::span<const Counted> counted,
                                  const SideBySide& side_by_side) {
  // The bars around a picture are black: keep black in the palette for them.
  const bool keep_black = std::any_of(pictures.begin(), pictures.end(), [](const FittedPicture& p) {
    return LeavesBars(p.placement);
  });
  std::vector<double> weights(pictures.size(), 1.0);
  if (pictures.size() == 1) {
    Outcome<std::vector<Rgb8>> colours = ChooseColours(pictures, weights, keep_black, kThorough);
    if (!colours.ok()) return colours.failure();
    return Refined(std::move(colours.value()), counted, weights, keep_black, Finish::kSurest);
  }

  // A small floor, so a picture that loses nothing at all still compares sensibly.
  constexpr double kErrorFloor = 0.25;
  // A shared palette for the weights, and each picture's error through it, measured exactly:
  // the palette's own figures are over cells.
  const auto share = [&](std::span<const double> weights) -> Outcome<Refinement> {
    Outcome<std::vector<Rgb8>> colours = ChooseColours(pictures, weights, keep_black, kQuick);
    if (!colours.ok()) return colours.failure();
    Refinement shared =
        Refined(std::move(colours.value()), counted, weights, keep_black, Finish::kCells);
    size_t first = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
      std::vector<uint8_t> guesses;
      for (const uint32_t cell : counted[i].cells.cell_of_colour) {
        guesses.push_back(shared.nearest[first + cell]);
      }
      first += counted[i].cells.colours.size();
      shared.errors[i] = MeanSquaredError(counted[i].histogram, shared.palette, guesses);
    }
    return shared;
  };
  // Each picture's own palette, and the first shared one with every picture counting alike:
  // jobs apart, which the caller may run side by side.
  std::vector<Outcome<double>> own_error(pictures.size(), Outcome<double>(0.0));
  Outcome<Refinement> shared = Failure{};
  std::vector<std::function<void()>> jobs;
  for (size_t i = 0; i < pictures.size(); ++i) {
    jobs.emplace_back([&, i] {
      const double alone[] = {1.0};
      const bool bars = LeavesBars(pictures[i].placement);
      Outcome<std::vector<Rgb8>> colours =
          ChooseColours(pictures.subspan(i, 1), alone, bars, kQuick);
      if (!colours.ok()) {
        own_error[i] = colours.failure();
        return;
      }
      own_error[i] =
          Refined(std::move(colours.value()), counted.subspan(i, 1), alone, bars, Finish::kSooner)
              .errors[0] +
          kErrorFloor;
    });
  }
  jobs.emplace_back([&] { shared = share(weights); });
  if (side_by_side) {
    side_by_side(jobs);
  } else {
    for (const std::function<void()>& job : jobs) job();
  }
  for (const Outcome<double>& error : own_error) {
    if (!error.ok()) return error.failure();
  }
  if (!shared.ok()) return shared.failure();

  Refinement best;
  std::vector<double> best_weights;
  double best_worst_loss = 0;
  for (int round = 0; round < kBalanceRounds; ++round) {
    if (round > 0) {
      shared = share(weights);
      if (!shared.ok()) return shared.failure();
    }
    std::vector<double> loss;  // error through the shared palette over error through its own
    for (size_t i = 0; i < pictures.size(); ++i) {
      loss.push_back((shared.value().errors[i] + kErrorFloor) / own_error[i].value());
    }
    const auto [least, most] = std::minmax_element(loss.begin(), loss.end());
    if (best.palette.empty() || *most < best_worst_loss) {
      best = std::move(shared.value());
      best_weights = weights;
      best_worst_loss = *most;
    }
    if (*most < *least * kBalancedEnough) break;
    // Pictures that lose less than the worst count for less in the next palette.
    for (size_t i = 0; i < pictures.size(); ++i) weights[i] *= loss[i] / *most;
  }
  // The palette chosen, refined further with its weights.
  return Refined(std::move(best.palette), counted, best_weights, keep_black, Finish::kSurest,
                 best.nearest);
}

// A palette given, as the screen shows it, with each colour's nearest in it.
Refinement FixedColours(std::span<const Rgb8> given, std::span<const Counted> counted) {
  Refinement fixed;
  for (const Rgb8& c : given) fixed.palette.push_back(Displayable(c));
  const NearestColour nearest(fixed.palette);
  for (const Counted& picture : counted) {
    for (const Rgb8& c : picture.histogram.colours) fixed.nearest.push_back(nearest.IndexOf(c));
  }
  return fixed;
}

// The picture's pixels as indices into colours: each colour's nearest (of_colour, one for each
// colour counted), or with dithering, the quantiser's error diffusion or the ordered pattern.
Outcome<std::vector<uint8_t>> Remap(const FittedPicture& picture, const ColourHistogram& counted,
                                    std::span<const uint8_t> of_colour,
                                    const std::vector<Rgb8>& colours, Dither dither) {
  if (dither == Dither::kOrdered) return OrderedIndices(picture, colours);
  if (dither == Dither::kNone || colours.size() == 1) {
    std::vector<uint8_t> indices(counted.pixels());
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = of_colour[counted.colour_of_pixel[i]];
    return indices;
  }

  // The quantiser remaps to a palette of fixed colours, which it keeps exactly, though perhaps
  // in another order; its entries are matched back to ours by colour.
  Steps steps;
  Liq<liq_attr> attr = steps.Made(liq_attr_create(), "starting the quantiser");
  if (!steps.ok() || !steps.Check(liq_set_max_colors(attr.get(), static_cast<int>(colours.size())),
                                  "setting the number of colours")) {
    return steps.failure();
  }
  Liq<liq_image> image = MakeImage(steps, attr.get(), picture);
  Liq<liq_histogram> histogram = steps.Made(liq_histogram_create(attr.get()), "counting colours");
  if (steps.ok()) {
    steps.Check(liq_histogram_add_image(histogram.get(), attr.get(), image.get()),
                "counting colours");
  }
  for (const Rgb8& c : colours) {
    if (!steps.ok()) break;
    steps.Check(liq_histogram_add_fixed_color(histogram.get(), liq_color{c.r, c.g, c.b, 255}, 0),
                "fixing the palette");
  }
  liq_result* made = nullptr;
  if (!steps.ok() || !steps.Check(liq_histogram_quantize(histogram.get(), attr.get(), &made),
                                  "fixing the palette")) {
    return steps.failure();
  }
  Liq<liq_result> result(made);
  std::vector<uint8_t> indices(picture.rgba.size() / 4);
  if (!steps.Check(liq_set_dithering_level(result.get(), 1.0f), "setting dithering") ||
      !steps.Check(
          liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size()),
          "remapping the picture")) {
    return steps.failure();
  }
  const liq_palette* palette = liq_get_palette(result.get());
  std::array<uint8_t, 256> to_ours{};
  const NearestColour nearest(colours);
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color& c = palette->entries[i];
    to_ours[i] = nearest.IndexOf(Rgb8{c.r, c.g, c.b});
  }
  for (uint8_t& index : indices) index = to_ours[index];
  return indices;
}

// Where each colour goes in the palette. Dark to light, the colours are spread over all 256
// entries, so that every band of the transition reveals some of them even when there are few.
std::vector<uint8_t> PaletteSlots(const std::vector<Rgb8>& colours, PaletteOrder order) {
  const int count = static_cast<int>(colours.size());
  std::vector<uint8_t> slot(count);
  if (order == PaletteOrder::kNone) {
    std::iota(slot.begin(), slot.end(), 0);
    return slot;
  }
  std::vector<int> by_luma(count);
  std::iota(by_luma.begin(), by_luma.end(), 0);
  std::stable_sort(by_luma.begin(), by_luma.end(), [&](int a, int b) {
    const double la = Luminance(colours[a]), lb = Luminance(colours[b]);
    return la != lb ? la < lb : colours[a] < colours[b];
  });
  for (int rank = 0; rank < count; ++rank) {
    slot[by_luma[rank]] =
        count == 1 ? 0 : static_cast<uint8_t>((rank * 255 + (count - 1) / 2) / (count - 1));
  }
  return slot;
}

}  // namespace

Outcome<std::vector<RawPicture>> Quantize(std::span<const FittedPicture> pictures,
                                          const QuantizeOptions& options,
                                          const SideBySide& side_by_side) {
  std::vector<Counted> counted;
  for (const FittedPicture& picture : pictures) {
    ColourHistogram histogram = CountColours(picture);
    WeighedColours exact = ExactColours(histogram), cells = GatherCells(histogram);
    counted.push_back({std::move(histogram), std::move(exact), std::move(cells)});
  }
  Outcome<Refinement> shared_colours = options.fixed_colours.empty()
                                           ? SharedColours(pictures, counted, side_by_side)
                                           : FixedColours(options.fixed_colours, counted);
  if (!shared_colours.ok()) return shared_colours.failure();
  const Refinement& shared = shared_colours.value();
  // Refinement may leave a colour twice; the second is never anyone's nearest.
  std::vector<Rgb8> colours;
  std::vector<uint8_t> kept_as(shared.palette.size());
  for (size_t k = 0; k < shared.palette.size(); ++k) {
    const auto found = std::find(colours.begin(), colours.end(), shared.palette[k]);
    kept_as[k] = static_cast<uint8_t>(found - colours.begin());
    if (found == colours.end()) colours.push_back(shared.palette[k]);
  }
  const std::vector<uint8_t> slot = PaletteSlots(colours, options.order);

  // Entries between spread colours repeat the colour below them, so an index that no pixel uses
  // still shows something near its neighbours; packed palettes end in black.
  std::array<Rgb8, 256> palette{};
  std::array<bool, 256> used{};
  for (size_t i = 0; i < colours.size(); ++i) {
    palette[slot[i]] = colours[i];
    used[slot[i]] = true;
  }
  if (options.order == PaletteOrder::kLuma) {
    for (int i = 1; i < 256; ++i) {
      if (!used[i]) palette[i] = palette[i - 1];
    }
  }
  const auto darkest = std::min_element(colours.begin(), colours.end(),
                                        [](Rgb8 a, Rgb8 b) { return Luminance(a) < Luminance(b); });
  const uint8_t bar_index = slot[darkest - colours.begin()];

  std::vector<RawPicture> screens;
  size_t first = 0;
  for (size_t n = 0; n < pictures.size(); ++n) {
    const FittedPicture& picture = pictures[n];
    const ColourHistogram& histogram = counted[n].histogram;
    std::vector<uint8_t> nearest;
    for (size_t i = 0; i < histogram.colours.size(); ++i) {
      nearest.push_back(kept_as[shared.nearest[first + i]]);
    }
    first += histogram.colours.size();
    const Outcome<std::vector<uint8_t>> remapped =
        Remap(picture, histogram, nearest, colours, options.dither);
    if (!remapped.ok()) return remapped.failure();
    const std::vector<uint8_t>& indices = remapped.value();
    const Placement& p = picture.placement;
    RawPicture screen;
    for (size_t k = 0; k < palette.size(); ++k) SetColourAt(screen.palette, k, palette[k]);
    std::fill(screen.pixels.begin(), screen.pixels.end(), bar_index);
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        screen.pixels[(p.top + y) * kScreenWidth + p.left + x] = slot[indices[y * p.width + x]];
      }
    }
    screens.push_back(std::move(screen));
  }
  return screens;
}

}  // namespace raw
