// File services for the picture loader. Reads are split into disk-sized pieces so a display can
// show a picture building up as it arrives, and so a file that stalls cannot hang the run.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "display/clock.h"
#include "display/pc.h"

namespace pc {

struct FILE {
  int fd;
};

namespace {

int folder_fd = AT_FDCWD;

constexpr size_t kSectorBytes = 512;
// A picture file that delivers nothing for this long is treated as ended.
constexpr int kStallMs = 2000;

// Waits for the descriptor to become readable; false on time-out or error.
bool WaitReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&p, 1, kStallMs);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace

void SetFileFolder(int dir_fd) { folder_fd = dir_fd < 0 ? AT_FDCWD : dir_fd; }

FILE* fopen(const char* name, const char* mode) {
  if (std::strcmp(mode, "rb") != 0) return nullptr;
  // Non-blocking, so that opening a pipe nobody writes to cannot hang.
  const int fd = openat(folder_fd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // a folder cannot be opened as a file
    close(fd);
    return nullptr;
  }
  return new FILE{fd};
}

size_t fread(void* dst, size_t size, size_t count, FILE* file) {
  if (file == nullptr || size == 0) return 0;
  auto* out = static_cast<uint8_t*>(dst);
  const size_t wanted = size * count;
  size_t done = 0;
  while (done < wanted) {
    const size_t piece = std::min(kSectorBytes, wanted - done);
    const ssize_t got = read(file->fd, out + done, piece);
    if (got > 0) {
      done += static_cast<size_t>(got);
      Advance(Moment::kLoadProgress, static_cast<int32_t>(got),
              static_cast<uint64_t>(got) * kFileByteNs);
    } else if (got == 0) {
      break;  // end of file
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitReadable(file->fd)) break;
    } else {
      break;  // a read error ends the read like the end of the file
    }
  }
  return done / size;
}

int fclose(FILE* file) {
  if (file == nullptr) return -1;
  const int result = close(file->fd);
  delete file;
  return result;
}

}  // namespace pc
