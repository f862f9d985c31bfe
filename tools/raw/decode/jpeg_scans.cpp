#include "tools/raw/decode/jpeg_scans.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace raw {
namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kEndOfImage = 0xD9;

// Markers that stand alone, with no length after them: restarts, start of image, TEM.
bool StandsAlone(uint8_t code) { return (code >= 0xD0 && code <= 0xD8) || code == 0x01; }

// The file read forward in blocks.
class Reader {
 public:
  explicit Reader(int fd) : fd_(fd), block_(1 << 16) {}

  // The byte at pos, or -1 past the end.
  int At(long long pos) {
    if (!Holds(pos) && !Fill(pos)) return -1;
    return block_[static_cast<size_t>(pos - start_)];
  }

  // The first byte at or after pos that is kMarker, or -1 when there is none.
  long long NextMarkerByte(long long pos) {
    for (;;) {
      if (!Holds(pos) && !Fill(pos)) return -1;
      const uint8_t* from = block_.data() + (pos - start_);
      const size_t left = static_cast<size_t>(start_ + static_cast<long long>(size_) - pos);
      if (const void* found = std::memchr(from, kMarker, left)) {
        return pos + (static_cast<const uint8_t*>(found) - from);
      }
      pos += static_cast<long long>(left);
    }
  }

 private:
  bool Holds(long long pos) const {
    return pos >= start_ && pos < start_ + static_cast<long long>(size_);
  }
  bool Fill(long long pos) {
    ssize_t got;
    do {
      got = pread(fd_, block_.data(), block_.size(), pos);
    } while (got < 0 && errno == EINTR);
    start_ = pos;
    size_ = got > 0 ? static_cast<size_t>(got) : 0;
    return size_ > 0;
  }

  int fd_;
  std::vector<uint8_t> block_;
  long long start_ = 0;
  size_t size_ = 0;
};

// The file's bytes, already in memory.
class MemoryReader {
 public:
  explicit MemoryReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  int At(long long pos) const {
    return pos >= 0 && static_cast<size_t>(pos) < bytes_.size() ? bytes_[static_cast<size_t>(pos)]
                                                                : -1;
  }

  long long NextMarkerByte(long long pos) const {
    if (pos < 0 || static_cast<size_t>(pos) >= bytes_.size()) return -1;
    const void* found =
        std::memchr(bytes_.data() + pos, kMarker, bytes_.size() - static_cast<size_t>(pos));
    return found ? static_cast<const uint8_t*>(found) - bytes_.data() : -1;
  }

 private:
  std::span<const uint8_t> bytes_;
};

template <typename FileReader>
int CountScans(FileReader& file, int stop_after) {
  int scans = 0;
  long long pos = 2;  // after the start-of-image marker
  while (scans <= stop_after) {
    pos = file.NextMarkerByte(pos);
    if (pos < 0) break;
    int code;
    do {
      code = file.At(++pos);  // fill bytes: any number of 0xFF before the code
    } while (code == kMarker);
    if (code < 0 || code == kEndOfImage) break;
    ++pos;
    if (code == 0x00 || StandsAlone(static_cast<uint8_t>(code))) continue;
    const int high = file.At(pos), low = file.At(pos + 1);
    if (high < 0 || low < 0) break;
    pos += high << 8 | low;             // the length counts its own two bytes
    if (code == kStartOfScan) ++scans;  // its coded data follows: skipped as the loop looks on
  }
  return scans;
}

}  // namespace

int CountJpegScans(int fd, int stop_after) {
  Reader file(fd);
  return CountScans(file, stop_after);
}

int CountJpegScans(std::span<const uint8_t> bytes, int stop_after) {
  MemoryReader file(bytes);
  return CountScans(file, stop_after);
}

}  // namespace raw
