#include "tools/record/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace record {
namespace {

constexpr int kMostBarChars = 40;
constexpr char kLabel[] = "recording ";
// "recording [", "] 100%", and the last column left alone: a line that fills the terminal's
// width moves the cursor to the next line on many terminals, and each update would scroll.
constexpr int kAroundTheBar = static_cast<int>(sizeof kLabel - 1) + 1 + 6 + 1;
constexpr int kUsualColumns = 80;

void WriteAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, text, size);
    if (written <= 0) return;  // a progress bar is not worth failing for
    text += written;
    size -= static_cast<size_t>(written);
  }
}

// The terminal's width now: it may change while the run goes on.
int Columns(int fd) {
  winsize size{};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : kUsualColumns;
}

// The line for this much done, narrower than columns: the bar shrinks with the terminal, and
// below a few characters the words go too, then all but the figure.
std::string Line(int per_mille, int columns) {
  const std::string percent = std::to_string(per_mille / 10) + "%";
  const int bar_chars = std::min(kMostBarChars, columns - kAroundTheBar);
  if (bar_chars >= 4) {
    const int filled = per_mille * bar_chars / 1000;
    std::string line = kLabel;
    line += '[';
    line.append(static_cast<size_t>(filled), '#');
    line.append(static_cast<size_t>(bar_chars - filled), '.');
    line += "] ";
    line.append(4 - percent.size(), ' ');
    line += percent;
    return line;
  }
  if (columns > static_cast<int>(sizeof kLabel - 1 + percent.size())) return kLabel + percent;
  if (columns > static_cast<int>(percent.size())) return percent;
  return "";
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
  const int columns = Columns(fd_);
  // The whole width is cleared first: after the terminal narrowed, the last line may be longer.
  // Lines are appended piece by piece: GCC 12 at -O3 takes a chain of + on strings for an
  // overlapping copy and warns.
  std::string line = "\r";
  line += Line(per_mille, columns);
  line += "\x1b[K";
  WriteAll(fd_, line.data(), line.size());
}

void ProgressBar::Done() {
  if (!active_ || shown_ < 0) return;
  Show(1.0);
  WriteAll(fd_, "\n", 1);
  shown_ = -1;
}

}  // namespace record
