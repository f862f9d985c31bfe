#include "tools/raw/quantise/threaded_quantizer.h"

#include <dlfcn.h>

#include <future>

#include "tools/common/tool_error.h"

namespace raw {
namespace {

// libimagequant may run its loops on OpenMP threads, which wait for work by spinning: on a busy
// machine a second thread then costs far more than it gains. The converter runs its own work side
// by side where it can (the two pictures of a pair), so the quantiser keeps to the thread that
// calls it. The setting is looked up at run time, as a libimagequant built without OpenMP has none.
void KeepQuantiserOnThisThread() {
  using SetThreads = void (*)(int);
  static const auto set_threads =
      reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
  if (set_threads != nullptr) set_threads(1);
}

// Every job but the last on a thread of its own, the last on this one meanwhile.
void OnThreads(std::span<const std::function<void()>> jobs) {
  std::vector<std::future<void>> started;
  for (size_t i = 0; i + 1 < jobs.size(); ++i) {
    started.push_back(std::async(std::launch::async, [&jobs, i] {
      KeepQuantiserOnThisThread();
      jobs[i]();
    }));
  }
  if (!jobs.empty()) jobs.back()();
  for (std::future<void>& job : started) job.get();
}

}  // namespace

std::vector<RawPicture> QuantizeTogether(std::span<const FittedPicture> pictures,
                                         const QuantizeOptions& options) {
  KeepQuantiserOnThisThread();
  Outcome<std::vector<RawPicture>> screens = Quantize(pictures, options, OnThreads);
  if (!screens.ok()) throw tools::ToolError(screens.failure().message);
  return std::move(screens.value());
}

}  // namespace raw
