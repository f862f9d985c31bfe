#include "tools/raw/decode/picture_loads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>

#include "tools/raw/decode/image_loader.h"
#include "tools/raw/decode/vips_session.h"

namespace raw {
namespace {

// The cores this process may run on: each picture's decoding keeps about one busy, and more at
// once would only hold more memory.
size_t Cores() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<size_t>(std::max(1, CPU_COUNT(&allowed)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::vector<FittedPicture> LoadPictures(const std::vector<std::string>& paths, Fit fit) {
  StartVips();  // once, before the threads
  const size_t count = paths.size();
  std::vector<std::optional<FittedPicture>> fitted(count);
  std::vector<std::exception_ptr> failures(count);
  std::atomic<size_t> next{0};
  // Pictures past the first that failed need not be read: that one's error is reported.
  std::atomic<size_t> first_failed{count};
  const auto load_in_turn = [&] {
    for (size_t i = next++; i < count && i < first_failed; i = next++) {
      try {
        fitted[i] = LoadPicture(paths[i], fit);
      } catch (const SharedLoadError&) {
        // read again alone below
      } catch (...) {
        failures[i] = std::current_exception();
        for (size_t seen = first_failed;
             i < seen && !first_failed.compare_exchange_weak(seen, i);) {
        }
      }
    }
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < std::min(Cores(), count); ++t) helpers.emplace_back(load_in_turn);
  load_in_turn();
  for (std::thread& helper : helpers) helper.join();

  std::vector<FittedPicture> pictures;
  for (size_t i = 0; i < count; ++i) {
    if (failures[i]) std::rethrow_exception(failures[i]);
    pictures.push_back(fitted[i] ? std::move(*fitted[i]) : LoadPicture(paths[i], fit));
  }
  return pictures;
}

}  // namespace raw
