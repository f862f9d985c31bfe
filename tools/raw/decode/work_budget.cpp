#include "tools/raw/decode/work_budget.h"

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "tools/common/tool_error.h"
#include "tools/raw/decode/image_loader.h"
#include "tools/raw/decode/jpeg_scans.h"

namespace raw {
namespace {

double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

enum Spent : int { kNothing, kTime, kMemory };

// How often the timer looks at the open budgets, in the process's processor time: between two
// looks, the work runs past a budget by at most this much.
constexpr double kTickSeconds = 0.05;

// The open budgets and the processor time charged to them so far, under g_lock: written by the
// threads that open and close them, libvips' worker threads and the timer's.
std::mutex g_lock;
std::vector<Budget::Account*> g_open;
double g_settled_at = 0;
uint64_t g_last_id = 0;
timer_t g_timer{};
bool g_timer_made = false;

// The budget open on this thread, which Watch adds to.
thread_local Budget::Account* t_current = nullptr;

// The processor time spent since the last settling, in equal shares to the budgets open.
void Settle() {
  const double now = ProcessorSeconds();
  if (!g_open.empty()) {
    const double share = (now - g_settled_at) / static_cast<double>(g_open.size());
    for (Budget::Account* account : g_open) account->charged_seconds += share;
  }
  g_settled_at = now;
}

void Kill(Budget::Account& account, Spent spent) {
  account.spent = spent;
  for (VipsImage* image : account.watched) vips_image_set_kill(image, TRUE);
}

void KillIfOverTime(Budget::Account& account) {
  if (account.charged_seconds > kMostProcessorSeconds) Kill(account, kTime);
}

// A timer on the process's processor time, all threads included; its expiry runs OnTick on a
// thread of its own. Without it, the progress reports still check the budgets, but a picture
// whose decoding reports none would run on.
void OnTick(sigval) {
  const std::lock_guard lock(g_lock);
  Settle();
  for (Budget::Account* account : g_open) KillIfOverTime(*account);
}

void SetTimer(double seconds) {
  if (!g_timer_made) {
    if (seconds == 0) return;
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD;
    event.sigev_notify_function = OnTick;
    g_timer_made = timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &g_timer) == 0;
    if (!g_timer_made) return;
  }
  itimerspec when{};
  when.it_value.tv_nsec = static_cast<long>(seconds * 1e9);
  when.it_interval = when.it_value;
  timer_settime(g_timer, 0, &when, nullptr);
}

Budget::Account* OpenAccount(uint64_t id) {
  const auto found =
      std::find_if(g_open.begin(), g_open.end(),
                   [id](const Budget::Account* account) { return account->id == id; });
  return found == g_open.end() ? nullptr : *found;
}

void OnEval(VipsImage*, VipsProgress*, void* id) {
  const std::lock_guard lock(g_lock);
  Budget::Account* account = OpenAccount(reinterpret_cast<uintptr_t>(id));
  if (account == nullptr) return;
  Settle();
  KillIfOverTime(*account);
  if (vips_tracked_get_mem() > kMostImageMemory * g_open.size()) Kill(*account, kMemory);
}

}  // namespace

Budget::Budget() {
  const std::lock_guard lock(g_lock);
  Settle();
  account_.id = ++g_last_id;
  for (Account* other : g_open) other->shared = account_.shared = true;
  g_open.push_back(&account_);
  if (g_open.size() == 1) SetTimer(kTickSeconds);
  t_current = &account_;
}

Budget::~Budget() {
  const std::lock_guard lock(g_lock);
  Settle();
  g_open.erase(std::find(g_open.begin(), g_open.end(), &account_));
  if (g_open.empty()) SetTimer(0);
  for (VipsImage* image : account_.watched) g_object_unref(image);
  account_.watched.clear();
  t_current = nullptr;
}

std::string Budget::Spent() const {
  switch (account_.spent) {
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

bool Budget::SpentTime() const { return account_.spent == kTime; }

bool Budget::Shared() const {
  const std::lock_guard lock(g_lock);
  return account_.shared;
}

void CheckHeader(const std::string& path, const vips::VImage& picture) {
  const int width = picture.width(), height = picture.height();
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (static_cast<long long>(width) * height > kMostPixels) {
    throw tools::FileError(path, TooLargeReason(width, height));
  }
  if (width > kMostSide || height > kMostSide) {
    throw tools::FileError(
        path, "image too long (" + size + "; at most " + GroupedFigure(kMostSide) + " pixels a side)");
  }
  if (picture.bands() > kMostBands) {
    throw tools::FileError(path, "image of " + std::to_string(picture.bands()) +
                                     " samples a pixel (at most " + std::to_string(kMostBands) +
                                     ")");
  }
  if (vips_format_sizeof(picture.format()) > kMostSampleBytes) {
    throw tools::FileError(
        path, "image of " + std::to_string(vips_format_sizeof(picture.format()) * 8) +
                  "-bit samples (at most " + std::to_string(kMostSampleBytes * 8) + ")");
  }
}

void CheckJpegScans(const std::string& path, int fd) {
  const int scans = CountJpegScans(fd, kMostJpegScans);
  if (scans > kMostJpegScans) {
    throw tools::FileError(path, "JPEG of more than " + std::to_string(kMostJpegScans) +
                                     " scans, too costly to decode");
  }
}

void Watch(const vips::VImage& image) {
  Budget::Account* account = t_current;
  if (account == nullptr) return;
  VipsImage* watched = image.get_image();
  vips_image_set_progress(watched, TRUE);
  g_signal_connect(watched, "eval", G_CALLBACK(OnEval), reinterpret_cast<void*>(account->id));
  const std::lock_guard lock(g_lock);
  g_object_ref(watched);
  account->watched.push_back(watched);
  if (account->spent != kNothing) vips_image_set_kill(watched, TRUE);
}

}  // namespace raw
