// A pseudo-terminal for tests: the program side (slave) as a display or console uses it, and the
// user's side (master) to read what was drawn and to type.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace testing_support {

class PtyPair {
 public:
  PtyPair(int cols, int rows) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master_);
    unlockpt(master_);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);  // the answers and keys come through as they are typed
    tcsetattr(slave_, TCSANOW, &t);
    Resize(cols, rows);
  }
  ~PtyPair() {
    close(slave_);
    close(master_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  bool ok() const { return master_ >= 0 && slave_ >= 0; }

  void Resize(int cols, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Everything written to the terminal so far.
  std::string Drain() {
    std::string out;
    char chunk[65536];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      out.append(chunk, static_cast<size_t>(n));
    }
    return out;
  }

  // The user types.
  void Type(const std::string& bytes) {
    [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size());
  }

 private:
  int master_ = -1, slave_ = -1;
};

}  // namespace testing_support
