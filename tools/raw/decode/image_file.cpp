/*
 * Opens the files the converter reads so that only regular files are ever read. OpenRegularFile
 * opens without blocking, refuses directories, pipes and devices through fstat, and then clears
 * the non-blocking flag. OpenImageFile hands the descriptor to an ImageFile that owns it and adds
 * the size limits. ReadFileHead reads up to count bytes and closes the descriptor itself. Each
 * failure becomes a FileError naming the path, with strerror's text where the system gave an
 * errno.
 */
#include "tools/raw/decode/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/common/tool_error.h"

namespace raw {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// Opened without waiting: a FIFO with no writer would otherwise block the open itself.
int OpenRegularFile(const std::string& path, struct stat* info) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw tools::FileError(path, "cannot read: " + Reason(errno));
  if (fstat(fd, info) != 0) {
    // errno is saved first because close may overwrite it before the message is built.
    const int error = errno;
    close(fd);
    throw tools::FileError(path, "cannot read: " + Reason(error));
  }
  if (!S_ISREG(info->st_mode)) {
    close(fd);
    throw tools::FileError(path, S_ISDIR(info->st_mode)
                                     ? "cannot read: Is a directory"
                                     : "cannot read: not a regular file (a pipe or a device)");
  }
  // Reads from a regular file never wait; the flag only mattered for the open.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

ImageFile::~ImageFile() {
  if (fd_ >= 0) close(fd_);
}

// The source is left holding -1, so only one destructor closes the descriptor.
ImageFile::ImageFile(ImageFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
  other.fd_ = -1;
}

ImageFile OpenImageFile(const std::string& path) {
  struct stat info {};
  const int fd = OpenRegularFile(path, &info);
  // The ImageFile is built before the size checks, so its destructor closes fd when either check
  // throws.
  ImageFile file(fd, info.st_size);
  if (info.st_size == 0) throw tools::FileError(path, "empty file, not an image");
  if (info.st_size > kMostImageFileBytes) {
    throw tools::FileError(path, "file too large for an image (" + std::to_string(info.st_size) +
                                     " bytes; at most " + std::to_string(kMostImageFileBytes) +
                                     ")");
  }
  return file;
}

FileHead ReadFileHead(const std::string& path, size_t count) {
  struct stat info {};
  const int fd = OpenRegularFile(path, &info);
  FileHead head;
  head.bytes.resize(count);
  size_t done = 0;
  int error = 0;
  while (done < count) {
    // Short reads keep the loop going, EINTR retries, and 0 ends it at the end of the file.
    const ssize_t got = read(fd, head.bytes.data() + done, count - done);
    if (got > 0) {
      done += static_cast<size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  close(fd);
  if (error != 0) throw tools::FileError(path, "cannot read: " + Reason(error));
  // Shrinks to the bytes actually read when the file is shorter than count.
  head.bytes.resize(done);
  // Takes the larger figure in case the file grew after fstat. For example, stat says 100 and 16
  // of 16 bytes are read, so file_size is 100 and longer() is true.
  head.file_size = std::max<long long>(info.st_size, static_cast<long long>(done));
  return head;
}

}  // namespace raw
