// Files the converter reads, opened so that no file can cost unbounded time or memory: only
// regular files of a bounded size are read, and a FIFO or a device is refused at once, before
// any byte is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace raw {

// Well above any photograph's file (a 64-megapixel picture stored uncompressed at 16 bits per
// component and with alpha is 512 MB), yet far below what a sparse or runaway file can claim.
inline constexpr long long kMostImageFileBytes = 1LL << 29;

// An open regular file, not empty and at most kMostImageFileBytes long; closed when dropped.
class ImageFile {
 public:
  ~ImageFile();
  ImageFile(ImageFile&& other) noexcept;
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;
  ImageFile& operator=(ImageFile&&) = delete;

  int descriptor() const { return fd_; }
  long long size() const { return size_; }

 private:
  friend ImageFile OpenImageFile(const std::string& path);
  ImageFile(int fd, long long size) : fd_(fd), size_(size) {}
  int fd_;
  long long size_;
};

// The file at path, or a ToolError naming it: missing, unreadable, not a regular file (a
// folder, a FIFO, a device), empty, or too large.
ImageFile OpenImageFile(const std::string& path);

// The first `count` bytes of a regular file (fewer if it is shorter), and its size.
struct FileHead {
  std::vector<uint8_t> bytes;
  long long file_size = 0;
  bool longer() const { return file_size > static_cast<long long>(bytes.size()); }
};
FileHead ReadFileHead(const std::string& path, size_t count);

}  // namespace raw
