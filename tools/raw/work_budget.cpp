/*
 * Bounds the work of decoding one image. CheckHeader and CheckJpegScans refuse a file from its
 * header before any pixels are decoded. While a Budget object lives, Watch holds each image and
 * connects OnEval to its progress reports. OnEval, or the process timer armed by the constructor,
 * kills every watched image once processor time or libvips' tracked memory passes its limit.
 * BudgetSpent then names which limit it was, and the destructor releases the held images.
 */
#include "tools/raw/work_budget.h"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "tools/common/tool_error.h"
#include "tools/raw/image_loader.h"
#include "tools/raw/jpeg_scans.h"

namespace raw {
namespace {

// Processor time of the whole process, all threads, in seconds; clock_gettime's result is not
// checked, so on failure this reads zero.
double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

enum Spent : int { kNothing, kTime, kMemory };

// Set by the Budget constructor; OnEval measures the elapsed time from it.
double g_started = 0;
// What was spent, once the work was stopped: written by libvips' worker threads and the timer's.
std::atomic<int> g_spent{kNothing};

// The images of the current budget, held until it ends; the timer's thread kills them.
std::mutex g_watched_lock;
std::vector<VipsImage*> g_watched;
// Guarded by g_watched_lock; false outside a Budget, so KillWatched and Watch then leave images
// alone.
bool g_budget_open = false;

// The lock keeps the timer's thread and the worker threads from racing Watch and the destructor
// over g_watched; a later call overwrites the kind an earlier one stored.
void KillWatched(Spent spent) {
  const std::lock_guard lock(g_watched_lock);
  if (!g_budget_open) return;
  g_spent = spent;
  for (VipsImage* image : g_watched) vips_image_set_kill(image, TRUE);
}

void OnTimeSpent(sigval) { KillWatched(kTime); }

// Runs on each progress report; if both limits are passed at once, memory is stored last and so is
// the one reported.
void OnEval(VipsImage*, VipsProgress*, void*) {
  if (ProcessorSeconds() - g_started > kMostProcessorSeconds) KillWatched(kTime);
  if (vips_tracked_get_mem() > kMostImageMemory) KillWatched(kMemory);
}

timer_t g_timer{};
bool g_timer_made = false;

// 67108864 as 67,108,864.
std::string Figure(long long value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before digit i when the digits left, size - i, are a multiple of 3: for
    // "67108864" that is i = 2 (6 left) and i = 5 (3 left).
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

Budget::Budget() {
  g_started = ProcessorSeconds();
  // Reset, so a kill from an earlier budget does not count against this one.
  g_spent = kNothing;
  {
    const std::lock_guard lock(g_watched_lock);
    g_budget_open = true;
  }
  // A timer on the process's processor time, all threads included; its expiry runs OnTimeSpent
  // on a thread of its own. Without it, the progress reports still check the time.
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD;
  event.sigev_notify_function = OnTimeSpent;
  // If the timer cannot be made, OnEval's own time check is the only one.
  g_timer_made = timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &g_timer) == 0;
  if (g_timer_made) {
    // The limit is split into whole seconds and nanoseconds: 2.5 gives 2 s and 500,000,000 ns;
    // it_interval stays zero, so the timer fires once.
    const double whole = std::floor(kMostProcessorSeconds);
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(whole);
    when.it_value.tv_nsec = static_cast<long>((kMostProcessorSeconds - whole) * 1e9);
    timer_settime(g_timer, 0, &when, nullptr);
  }
}

// Clearing g_budget_open under the lock means an expiry that arrives late finds nothing to kill;
// each unref balances the ref Watch took.
Budget::~Budget() {
  if (g_timer_made) timer_delete(g_timer);
  g_timer_made = false;
  const std::lock_guard lock(g_watched_lock);
  g_budget_open = false;
  for (VipsImage* image : g_watched) g_object_unref(image);
  g_watched.clear();
}

void CheckHeader(const std::string& path, const vips::VImage& picture) {
  const int width = picture.width(), height = picture.height();
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  // Multiplied as long long, since a product such as 60,000 x 60,000 would overflow an int.
  if (static_cast<long long>(width) * height > kMostPixels) {
    throw tools::FileError(path, "image too large (" + size + "; at most " +
                                     std::to_string(kMostPixels >> 20) + " megapixels, " +
                                     Figure(kMostPixels) + " pixels)");
  }
  if (width > kMostSide || height > kMostSide) {
    throw tools::FileError(path, "image too long (" + size + "; at most " + Figure(kMostSide) +
                                     " pixels a side)");
  }
  if (picture.bands() > kMostBands) {
    throw tools::FileError(path, "image of " + std::to_string(picture.bands()) +
                                     " samples a pixel (at most " + std::to_string(kMostBands) +
                                     ")");
  }
  // Bytes per sample from the band format, reported times 8 as bits.
  if (vips_format_sizeof(picture.format()) > kMostSampleBytes) {
    throw tools::FileError(path, "image of " + std::to_string(vips_format_sizeof(picture.format()) * 8) +
                                     "-bit samples (at most " +
                                     std::to_string(kMostSampleBytes * 8) + ")");
  }
}

void CheckJpegScans(const std::string& path, int fd) {
  const int scans = CountJpegScans(fd, kMostJpegScans);
  if (scans > kMostJpegScans) {
    throw tools::FileError(path, "JPEG of more than " + std::to_string(kMostJpegScans) +
                                     " scans, too costly to decode");
  }
}

// Progress is turned on and OnEval connected even with no budget open, but the image is only held
// and killable while one is.
void Watch(const vips::VImage& image) {
  VipsImage* watched = image.get_image();
  vips_image_set_progress(watched, TRUE);
  g_signal_connect(watched, "eval", G_CALLBACK(OnEval), nullptr);
  const std::lock_guard lock(g_watched_lock);
  if (!g_budget_open) return;
  g_object_ref(watched);
  g_watched.push_back(watched);
  // A budget already spent stops a newly watched image at once.
  if (g_spent != kNothing) vips_image_set_kill(watched, TRUE);
}

// Empty when nothing was spent; %g writes the time limit without trailing zeros, such as 10 or
// 2.5.
std::string BudgetSpent() {
  switch (g_spent) {
    case kTime: {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", kMostProcessorSeconds);
      return std::string("more than ") + seconds + " s of processor time";
    }
    case kMemory:
      return "more than " + std::to_string(kMostImageMemory >> 20) + " MB of memory";
    default:
      return "";
  }
}

}  // namespace raw
