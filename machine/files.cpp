// File services for the picture loader. Reads are split into disk-sized pieces so a display can
// show a picture building up as it arrives, and so a file that stalls cannot hang the run.
//
// Pipes and devices are files too, and may never deliver: one that has nothing to read within a
// short time counts as a file that cannot be opened (the picture and the colour table stay as
// they were), and once open, a file gets a bounded time to deliver all it will.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "machine/emulated_cost.h"
#include "machine/machine.h"
#include "machine/messages.h"
#include "machine/pc.h"

namespace pc {

using SteadyClock = std::chrono::steady_clock;

struct FILE {
  int fd;                            // -1 for a file held in memory
  SteadyClock::time_point deadline;  // reads end here, whatever is still to come
  std::span<const uint8_t> memory{};
  size_t position = 0;
};

namespace {

int folder_fd = AT_FDCWD;
std::string folder_shown;
bool files_in_memory = false;
std::vector<MemoryFile> memory_files;

constexpr size_t kSectorBytes = 512;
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

// The program carries on without the file, as it always did; the person running it is told why.
FILE* NotOpened(const char* name, const char* reason, int fd = -1) {
  if (fd >= 0) close(fd);
  std::string shown = name;
  if (!folder_shown.empty() && name[0] != '/') shown = folder_shown + "/" + shown;
  Message("cannot open " + Quoted(shown) + " (" + reason +
          "): nothing is loaded from it and the screen stays as it is");
  return nullptr;
}

}  // namespace

void SetFileFolder(int dir_fd, std::string_view shown_as) {
  files_in_memory = false;
  memory_files.clear();
  folder_fd = dir_fd < 0 ? AT_FDCWD : dir_fd;
  folder_shown = shown_as == "." ? "" : shown_as;
}

void SetFilesInMemory(std::span<const MemoryFile> files) {
  files_in_memory = true;
  memory_files.assign(files.begin(), files.end());
}

FILE* fopen(const char* name, const char* mode) {
  if (std::strcmp(mode, "rb") != 0) return nullptr;
  if (files_in_memory) {
    for (const MemoryFile& file : memory_files) {
      if (file.name == name) return new FILE{-1, SteadyClock::now(), file.bytes};
    }
    return NotOpened(name, std::strerror(ENOENT));
  }
  // Non-blocking, so that opening a pipe nobody writes to cannot hang.
  const int fd = openat(folder_fd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return NotOpened(name, std::strerror(errno));
  const auto opened = SteadyClock::now();
  struct stat st;
  // A folder cannot be read as a file; a terminal is a keyboard, not a picture. Anything but a
  // plain file must have bytes ready soon.
  if (fstat(fd, &st) != 0) return NotOpened(name, std::strerror(errno), fd);
  if (S_ISDIR(st.st_mode)) return NotOpened(name, "it is a folder", fd);
  if (isatty(fd) != 0) return NotOpened(name, "it is a terminal", fd);
  if (!S_ISREG(st.st_mode) && !WaitReadable(fd, opened + kStall)) {
    const std::string reason =
        "nothing to read within " + std::to_string(kStall.count() / 1000) + " seconds";
    return NotOpened(name, reason.c_str(), fd);
  }
  return new FILE{fd, opened + kWholeFile};
}

size_t fread(void* dst, size_t size, size_t count, FILE* file) {
  if (file == nullptr || size == 0) return 0;
  auto* out = static_cast<uint8_t*>(dst);
  const size_t wanted = size * count;
  size_t done = 0;
  while (done < wanted) {
    const size_t piece = std::min(kSectorBytes, wanted - done);
    ssize_t got;
    if (file->fd < 0) {
      got = static_cast<ssize_t>(std::min(piece, file->memory.size() - file->position));
      std::memcpy(out + done, file->memory.data() + file->position, static_cast<size_t>(got));
      file->position += static_cast<size_t>(got);
    } else {
      got = read(file->fd, out + done, piece);
    }
    if (got > 0) {
      done += static_cast<size_t>(got);
      Advance(Moment::kLoadProgress, static_cast<int32_t>(got),
              static_cast<uint64_t>(got) * kFileByteNs);
    } else if (got == 0) {
      break;  // end of file
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitReadable(file->fd, file->deadline)) break;
    } else {
      break;  // a read error ends the read like the end of the file
    }
  }
  return done / size;
}

int fclose(FILE* file) {
  if (file == nullptr) return -1;
  const int result = file->fd < 0 ? 0 : close(file->fd);
  delete file;
  return result;
}

}  // namespace pc
