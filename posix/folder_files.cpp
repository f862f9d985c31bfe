#include "posix/folder_files.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace posix {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A picture file that delivers nothing for this long is treated as ended; one that has nothing
// at all for this long after opening, as one that cannot be opened.
constexpr std::chrono::milliseconds kStall{2000};
// All a file delivers must come within this time after opening (a pipe that trickles a byte
// now and then must not hold the run for hours).
constexpr std::chrono::milliseconds kWholeFile{10000};

// Waits until the descriptor has something to read; false on time-out, error, or an end with
// nothing to read (a pipe whose writer left).
bool WaitReadable(int fd, SteadyClock::time_point deadline) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::min(deadline - SteadyClock::now(), SteadyClock::duration(kStall)));
    if (left.count() <= 0) return false;
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready > 0) return (p.revents & POLLIN) != 0;
    if (ready == 0 || errno != EINTR) return false;
  }
}

class DescriptorFile final : public pc::OpenFile {
 public:
  DescriptorFile(int fd, SteadyClock::time_point deadline) : fd_(fd), deadline_(deadline) {}
  ~DescriptorFile() override { close(fd_); }
  DescriptorFile(const DescriptorFile&) = delete;
  DescriptorFile& operator=(const DescriptorFile&) = delete;

  size_t Read(uint8_t* out, size_t size) override {
    for (;;) {
      const ssize_t got = read(fd_, out, size);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno == EINTR) continue;
      // A read error ends the read like the end of the file.
      if (errno != EAGAIN && errno != EWOULDBLOCK) return 0;
      if (!WaitReadable(fd_, deadline_)) return 0;
    }
  }

 private:
  int fd_;
  SteadyClock::time_point deadline_;  // reads end here, whatever is still to come
};

}  // namespace

FolderFiles::FolderFiles(int dir_fd, std::string_view shown_as)
    : dir_fd_(dir_fd < 0 ? AT_FDCWD : dir_fd), shown_as_(shown_as == "." ? "" : shown_as) {}

std::string FolderFiles::Shown(std::string_view name) const {
  if (shown_as_.empty() || name.starts_with('/')) return std::string(name);
  return shown_as_ + "/" + std::string(name);
}

std::unique_ptr<pc::OpenFile> FolderFiles::Open(std::string_view name, std::string& why_not) {
  const std::string path(name);
  // Non-blocking, so that opening a pipe nobody writes to cannot hang.
  const int fd = openat(dir_fd_, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why_not = std::strerror(errno);
    return nullptr;
  }
  const auto opened = SteadyClock::now();
  auto file = std::make_unique<DescriptorFile>(fd, opened + kWholeFile);
  struct stat st;
  // A folder cannot be read as a file; a terminal is a keyboard, not a picture. Anything but a
  // plain file must have bytes ready soon.
  if (fstat(fd, &st) != 0) {
    why_not = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    why_not = "it is a folder";
  } else if (isatty(fd) != 0) {
    why_not = "it is a terminal";
  } else if (!S_ISREG(st.st_mode) && !WaitReadable(fd, opened + kStall)) {
    why_not = "nothing to read within " + std::to_string(kStall.count() / 1000) + " seconds";
  } else {
    return file;
  }
  return nullptr;
}

}  // namespace posix
