#include "tools/record/gif/row_chooser.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace record {
namespace {

// A change of number costs kChange, a pixel drawn by choice kDrawn: a hole of fewer than 20
// pixels between two runs of its colour is filled, a stretch at a run's end never. A pixel's cost
// a third of this, or a thirtieth, made the GIF of a logo whose palette repeats its colours
// larger (bench/gif/pairs.sh).
constexpr int64_t kChange = 10;
constexpr int64_t kDrawn = 1;
constexpr int64_t kNever = std::numeric_limits<int64_t>::max() / 4;

}  // namespace

bool RowChooser::Choose(const uint8_t* fixed, const int16_t* own, size_t count, int before,
                        uint8_t* chosen) {
  if (count == 0) return false;
  // A pixel is drawn by choice only in a run of its number that meets a pixel drawn in that
  // number (or the pixel before the row): else leaving the run makes no more changes. Most rows
  // have none, and are as they are.
  bool meets = own[0] >= 0 && own[0] == before;
  for (size_t k = 1; k < count && !meets; ++k) {
    meets = (own[k] >= 0 && own[k - 1] < 0 && own[k] == fixed[k - 1]) ||
            (own[k - 1] >= 0 && own[k] < 0 && own[k - 1] == fixed[k]);
  }
  if (!meets) return false;
  came_from_.resize(count);
  // The cheapest way to each state at pixel k: 0, the pixel takes fixed[k]; 1, own[k].
  const auto change = [](int from, int to) { return from >= 0 && from != to ? kChange : 0; };
  int64_t cost[2] = {change(before, fixed[0]),
                     own[0] >= 0 ? change(before, own[0]) + kDrawn : kNever};
  came_from_[0] = 0;
  for (size_t k = 1; k < count; ++k) {
    const int was[2] = {fixed[k - 1], own[k - 1]};
    int64_t now[2];
    uint8_t from = 0;
    for (int state = 0; state < 2; ++state) {
      const int number = state == 0 ? fixed[k] : own[k];
      if (number < 0) {
        now[state] = kNever;
        continue;
      }
      const int64_t stay = cost[0] + change(was[0], number);
      const int64_t leave = cost[1] + change(was[1], number);
      now[state] = std::min(stay, leave) + (state == 1 ? kDrawn : 0);
      if (leave < stay) from |= static_cast<uint8_t>(1 << state);
    }
    cost[0] = now[0];
    cost[1] = now[1];
    came_from_[k] = from;
  }
  int state = cost[1] < cost[0] ? 1 : 0;
  bool any = false;
  for (size_t k = count; k-- > 0;) {
    chosen[k] = static_cast<uint8_t>(state == 1 ? own[k] : fixed[k]);
    any = any || state == 1;
    state = came_from_[k] >> state & 1;
  }
  return any;
}

}  // namespace record
