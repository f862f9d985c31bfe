// Keeps what libraries print on standard error off the terminal for a while: the terminal is the
// program's text screen, and probing for a desktop or a sound card that is not there is no news.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace host {

class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)), null_(open("/dev/null", O_WRONLY | O_CLOEXEC)) {
    if (saved_ >= 0 && null_ >= 0) dup2(null_, STDERR_FILENO);
  }
  ~QuietStderr() {
    if (saved_ >= 0 && null_ >= 0) dup2(saved_, STDERR_FILENO);
    if (null_ >= 0) close(null_);
    if (saved_ >= 0) close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
  int null_;
};

}  // namespace host
