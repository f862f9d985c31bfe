#include "tools/record/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace record {
namespace {

constexpr int kBarChars = 40;

void WriteAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, text, size);
    if (written <= 0) return;  // a progress bar is not worth failing for
    text += written;
    size -= static_cast<size_t>(written);
  }
}

}  // namespace

ProgressBar::ProgressBar(int fd) : fd_(fd), active_(isatty(fd) == 1) {}

ProgressBar::~ProgressBar() {
  if (active_ && shown_ >= 0) WriteAll(fd_, "\n", 1);
}

void ProgressBar::Show(double fraction) {
  if (!active_) return;
  const int per_mille = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000.0);
  if (per_mille / 10 == shown_ / 10) return;
  shown_ = per_mille;
  const int filled = per_mille * kBarChars / 1000;
  char bar[kBarChars + 1];
  std::fill_n(bar, filled, '#');
  std::fill_n(bar + filled, kBarChars - filled, '.');
  bar[kBarChars] = '\0';
  char line[128];
  const int size = std::snprintf(line, sizeof line, "\rrecording [%s] %3d%%", bar, per_mille / 10);
  WriteAll(fd_, line, static_cast<size_t>(size));
}

void ProgressBar::Done() {
  if (!active_ || shown_ < 0) return;
  Show(1.0);
  WriteAll(fd_, "\n", 1);
  shown_ = -1;
}

}  // namespace record
