#include "tools/record/gif/colour_plan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <unordered_map>
#include <utility>

namespace record {
namespace {

constexpr int kMaxCode = 4096;
// An image whose colours do not all fit the global table carries a table of its own.
constexpr int64_t kLocalTableBits = 768 * 8;
// Rounds of the search below that start from a shaken copy of the best order so far. Fixed, so
// the same frames always give the same file.
constexpr int kShakes = 4;
constexpr int kSwapsPerShake = 8;
// Colours moved together (see Regroup): those of up to this many images in a row, as long as
// they are no more than this many colours.
constexpr size_t kGroupRun = 16;
constexpr size_t kGroupColours = 64;
constexpr int kRegroupRounds = 4;
// Where a band of code sizes starts in the table.
constexpr std::array<size_t, 7> kBandStarts = {0, 4, 8, 16, 32, 64, 128};

// Cost of every image by code size 2..8; index 9 is "needs a local table".
using CostTable = std::array<int64_t, 10>;

int CodeSizeFor(int largest_symbol) {
  if (largest_symbol >= 256) return 9;
  return std::max(2, static_cast<int>(std::bit_width(static_cast<unsigned>(largest_symbol))));
}

// The bits of an image numbered by a table of its own: its colours first, then "as before"; the
// table has as many entries as its largest number needs (2 for one colour and "as before", where
// the codes still start at 2 bits).
int64_t OwnTableBits(const ImageColours& image) {
  const int largest = static_cast<int>(image.colours.size()) - (image.transparent ? 0 : 1);
  const int size = CodeSizeFor(largest);
  if (size > 8) return std::numeric_limits<int64_t>::max();
  const int table_bits =
      std::max(1, static_cast<int>(std::bit_width(static_cast<unsigned>(largest))));
  return LzwBits(size, image.codes) + (int64_t{3 * 8} << table_bits);
}

class OrderSearch {
 public:
  OrderSearch(const std::vector<ImageColours>& images, std::vector<Colour> colours)
      : colours_(std::move(colours)), rank_(colours_.size()) {
    std::unordered_map<Colour, int> id;
    for (size_t c = 0; c < colours_.size(); ++c) id[colours_[c]] = static_cast<int>(c);
    for (size_t c = 0; c < rank_.size(); ++c) rank_[c] = static_cast<int>(c);
    images_of_.resize(colours_.size());
    for (size_t i = 0; i < images.size(); ++i) {
      Image image;
      image.transparent = images[i].transparent;
      for (Colour colour : images[i].colours) {
        const int c = id.at(colour);
        image.colours.push_back(c);
        images_of_[static_cast<size_t>(c)].push_back(static_cast<int>(i));
      }
      for (int size = 2; size <= 8; ++size)
        image.cost[static_cast<size_t>(size)] = LzwBits(size, images[i].codes);
      image.cost[9] = image.cost[8] + kLocalTableBits;
      image.own_table = OwnTableBits(images[i]);
      image.free_bound = CodeSizeFor(static_cast<int>(image.colours.size()));
      images_.push_back(std::move(image));
    }
    // Colours drawn by the same images are interchangeable.
    std::map<std::vector<int>, int> kinds;
    for (const auto& users : images_of_) {
      kind_.push_back(kinds.emplace(users, static_cast<int>(kinds.size())).first->second);
    }
    stamp_.assign(images_.size(), 0);
    GatherGroups();
    Recount();
  }

  ColourPlan Run() {
    Climb();
    for (int round = 0; round < kRegroupRounds && Regroup(); ++round) Climb();
    int64_t best = Total();
    std::vector<int> best_rank = rank_;
    std::mt19937 random(20240501);
    const auto n = static_cast<uint32_t>(rank_.size());
    for (int shake = 0; shake < kShakes && n > 1; ++shake) {
      rank_ = best_rank;
      for (int s = 0; s < kSwapsPerShake; ++s) std::swap(rank_[random() % n], rank_[random() % n]);
      Recount();
      Climb();
      if (const int64_t total = Total(); total < best) {
        best = total;
        best_rank = rank_;
      }
    }
    ColourPlan plan;
    plan.colours.resize(colours_.size());
    for (size_t c = 0; c < colours_.size(); ++c)
      plan.colours[static_cast<size_t>(best_rank[c])] = colours_[c];
    rank_ = best_rank;
    Recount();
    for (const Image& image : images_)
      plan.own_table.push_back(image.own_table < GlobalCost(image));
    return plan;
  }

 private:
  struct Image {
    std::vector<int> colours;
    bool transparent = false;
    int free_bound = 2;  // the code size the free number can need at most
    CostTable cost{};
    int64_t own_table = 0;          // the cost with a table of its own instead, the table included
    std::array<int, 10> by_size{};  // how many of its colours need each code size
    int64_t current = 0;
    int alone_on_top = -1;  // the colour alone in its largest code size, if one is
  };

  void Recount() {
    alone_on_top_of_.assign(colours_.size(), 0);
    for (Image& image : images_) {
      image.by_size.fill(0);
      for (int c : image.colours) ++image.by_size[static_cast<size_t>(SizeOfColour(c))];
      image.current = Cost(image);
      image.alone_on_top = -1;
      FindAloneOnTop(image);
    }
  }

  // Only an image whose largest code size has one colour can do with a smaller one when a
  // single colour moves down: Climb tries only swaps that move such a colour down.
  void FindAloneOnTop(Image& image) {
    if (image.alone_on_top >= 0) --alone_on_top_of_[static_cast<size_t>(image.alone_on_top)];
    image.alone_on_top = -1;
    int top = 9;
    while (top > 2 && image.by_size[static_cast<size_t>(top)] == 0) --top;
    if (image.by_size[static_cast<size_t>(top)] != 1) return;
    for (int c : image.colours) {
      if (SizeOfColour(c) == top) {
        image.alone_on_top = c;
        ++alone_on_top_of_[static_cast<size_t>(c)];
        return;
      }
    }
  }

  int SizeOfColour(int c) const { return CodeSizeFor(rank_[static_cast<size_t>(c)]); }

  int64_t GlobalCost(const Image& image) const {
    int size = 9;
    while (size > 2 && image.by_size[static_cast<size_t>(size)] == 0) --size;
    if (image.transparent && size < image.free_bound) {
      // "As before" takes the lowest number the image leaves free; it may need a wider code.
      std::bitset<257> taken;
      for (int c : image.colours) {
        const int r = rank_[static_cast<size_t>(c)];
        if (r <= 256) taken.set(static_cast<size_t>(r));
      }
      int free_rank = 0;
      while (taken.test(static_cast<size_t>(free_rank))) ++free_rank;
      size = std::max(size, CodeSizeFor(free_rank));
    }
    return image.cost[static_cast<size_t>(size)];
  }

  int64_t Cost(const Image& image) const { return std::min(GlobalCost(image), image.own_table); }

  int64_t Total() const {
    int64_t total = 0;
    for (const Image& image : images_) total += image.current;
    return total;
  }

  void Move(size_t c, int from_size, int to_size) {
    for (int i : images_of_[c]) {
      auto& by_size = images_[static_cast<size_t>(i)].by_size;
      --by_size[static_cast<size_t>(from_size)];
      ++by_size[static_cast<size_t>(to_size)];
    }
  }

  // The sets of colours Regroup tries: each image's, and those of runs of images in a row (a
  // band's sweep draws nearly the same colours image after image).
  void GatherGroups() {
    for (size_t i = 0; i < images_.size(); ++i) {
      std::vector<int> group, merged;
      for (size_t j = i; j < images_.size() && j < i + kGroupRun; ++j) {
        std::vector<int> add = images_[j].colours;
        std::sort(add.begin(), add.end());
        merged.clear();
        std::set_union(group.begin(), group.end(), add.begin(), add.end(),
                       std::back_inserter(merged));
        if (merged.size() > kGroupColours) break;
        if (j > i && merged.size() == group.size()) continue;
        group.swap(merged);
        groups_.push_back(group);
      }
    }
    std::sort(groups_.begin(), groups_.end());
    groups_.erase(std::unique(groups_.begin(), groups_.end()), groups_.end());
  }

  // Moves a set of colours to the start of a band of code sizes, the others keeping their order,
  // where that makes the images cheaper. The images of a band's sweep want their colours low in
  // the table together: one colour moved alone gains nothing until the last of them is, so
  // Climb's swaps cannot get there. Returns whether anything moved.
  bool Regroup() {
    const size_t n = rank_.size();
    std::vector<int> order(n), old_rank;
    std::vector<uint8_t> in_group(n, 0);
    std::vector<size_t> changed;
    bool moved = false;
    int64_t total = Total();
    bool order_known = false;
    for (const auto& group : groups_) {
      for (int c : group) in_group[static_cast<size_t>(c)] = 1;
      for (size_t at : kBandStarts) {
        if (at + group.size() > n) break;
        if (!order_known) {
          for (size_t c = 0; c < n; ++c) order[static_cast<size_t>(rank_[c])] = static_cast<int>(c);
          order_known = true;
        }
        old_rank = rank_;
        PlaceGroup(order, in_group, group.size(), at);
        // Only the images of colours that change band can change code size, but for the
        // number of "as before": a move that looks better is counted afresh before it stays.
        const auto [before, after] = MoveBands(old_rank, changed);
        if (after < before) {
          Recount();
          if (const int64_t now = Total(); now < total) {
            total = now;
            moved = true;
            order_known = false;
            continue;
          }
        }
        for (size_t c : changed) Move(c, CodeSizeFor(rank_[c]), CodeSizeFor(old_rank[c]));
        rank_ = old_rank;
        if (after < before) Recount();
      }
      for (int c : group) in_group[static_cast<size_t>(c)] = 0;
    }
    return moved;
  }

  // New table positions: the group's colours from at on, in their order (colours by position),
  // the others around them in theirs.
  void PlaceGroup(const std::vector<int>& order, const std::vector<uint8_t>& in_group,
                  size_t group_size, size_t at) {
    size_t others = 0, members = 0;
    for (int c : order) {
      const auto k = static_cast<size_t>(c);
      if (in_group[k]) {
        rank_[k] = static_cast<int>(at + members++);
      } else {
        rank_[k] = static_cast<int>(others < at ? others : others + group_size);
        ++others;
      }
    }
  }

  // Moves the colours whose code size differs between old_rank and rank_ (listed in changed) to
  // their new sizes; returns the cost of the images they are in, before and after.
  std::pair<int64_t, int64_t> MoveBands(const std::vector<int>& old_rank,
                                        std::vector<size_t>& changed) {
    changed.clear();
    affected_.clear();
    ++mark_;
    for (size_t c = 0; c < rank_.size(); ++c) {
      const int from = CodeSizeFor(old_rank[c]), to = CodeSizeFor(rank_[c]);
      if (from == to) continue;
      changed.push_back(c);
      Move(c, from, to);
      for (int i : images_of_[c]) {
        if (stamp_[static_cast<size_t>(i)] != mark_) {
          stamp_[static_cast<size_t>(i)] = mark_;
          affected_.push_back(i);
        }
      }
    }
    int64_t before = 0, after = 0;
    for (int i : affected_) {
      before += images_[static_cast<size_t>(i)].current;
      after += Cost(images_[static_cast<size_t>(i)]);
    }
    return {before, after};
  }

  // Swaps pairs of colours while that makes the images cheaper.
  void Climb() {
    const size_t n = rank_.size();
    for (bool better = true; better;) {
      better = false;
      for (size_t a = 0; a < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
          const int size_a = CodeSizeFor(rank_[a]), size_b = CodeSizeFor(rank_[b]);
          // Within one band of code sizes, or between colours of the same images, a swap
          // changes nothing that matters.
          if (size_a == size_b || kind_[a] == kind_[b]) continue;
          if (alone_on_top_of_[size_a < size_b ? b : a] == 0) continue;
          affected_.clear();
          ++mark_;
          for (size_t c : {a, b}) {
            for (int i : images_of_[c]) {
              if (stamp_[static_cast<size_t>(i)] != mark_) {
                stamp_[static_cast<size_t>(i)] = mark_;
                affected_.push_back(i);
              }
            }
          }
          std::swap(rank_[a], rank_[b]);
          Move(a, size_a, size_b);
          Move(b, size_b, size_a);
          int64_t before = 0, after = 0;
          for (int i : affected_) {
            before += images_[static_cast<size_t>(i)].current;
            after += Cost(images_[static_cast<size_t>(i)]);
          }
          if (after < before) {
            better = true;
            for (int i : affected_) {
              Image& image = images_[static_cast<size_t>(i)];
              image.current = Cost(image);
              FindAloneOnTop(image);
            }
          } else {
            std::swap(rank_[a], rank_[b]);
            Move(a, size_b, size_a);
            Move(b, size_a, size_b);
          }
        }
      }
    }
  }

  std::vector<Colour> colours_;
  std::vector<int> rank_;  // table position of each colour
  std::vector<Image> images_;
  std::vector<std::vector<int>> images_of_;
  std::vector<std::vector<int>> groups_;  // sets of colours, each sorted
  std::vector<int> kind_;
  std::vector<int> alone_on_top_of_;  // per colour, how many images it is alone on top of
  std::vector<uint32_t> stamp_;
  uint32_t mark_ = 0;
  std::vector<int> affected_;
};

}  // namespace

ColourPlan PlanColours(const std::vector<ImageColours>& images) {
  // Start from the order of first use by the changes, then the colours only the first image
  // draws: the transition reveals the colours band by band, so that is already close.
  std::vector<Colour> colours;
  std::unordered_map<Colour, bool> known;
  auto take = [&](const ImageColours& image) {
    for (Colour colour : image.colours) {
      if (known.emplace(colour, true).second) colours.push_back(colour);
    }
  };
  for (size_t i = 1; i < images.size(); ++i) take(images[i]);
  if (!images.empty()) take(images[0]);
  return OrderSearch(images, std::move(colours)).Run();
}

int64_t LzwCodeCounter::Count(const uint8_t* symbols, size_t count) {
  if (count == 0) return 0;
  constexpr uint32_t kMask = 8191;
  auto restart = [&] { std::fill(slots_.begin(), slots_.end(), 0); };
  restart();
  int64_t codes = 1;        // the clear code
  uint32_t next = 256 + 2;  // the codes after the clear and end codes
  uint32_t prefix = symbols[0];
  for (size_t i = 1; i < count; ++i) {
    const uint32_t key = prefix << 8 | symbols[i];
    uint32_t slot = ((key >> 12) ^ key) & kMask;
    while (slots_[slot] != 0 && slots_[slot] >> 12 != key) slot = (slot + 1) & kMask;
    if (slots_[slot] != 0) {
      prefix = slots_[slot] & 0xFFF;
      continue;
    }
    ++codes;
    if (next < kMaxCode) {
      slots_[slot] = key << 12 | next++;
    } else {
      ++codes;  // a clear code, and the table starts afresh
      restart();
      next = 256 + 2;
    }
    prefix = symbols[i];
  }
  return codes + 2;  // the last string and the end code
}

int64_t LzwBits(int code_size, int64_t codes) {
  int width = code_size + 1;
  int next = (1 << code_size) + 2;
  int64_t bits = 0;
  for (int64_t k = 0; k < codes; ++k) {
    bits += width;
    if (next < kMaxCode) {
      if (++next > (1 << width) && width < 12) ++width;
    } else {
      next = (1 << code_size) + 2;
      width = code_size + 1;
    }
  }
  return bits;
}

}  // namespace record
