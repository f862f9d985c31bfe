/*
 * Open gives the first held file whose name matches a reader over its bytes, starting from the
 * first byte each time; any other name fails with ENOENT's text.
 */
#include "machine/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pc {
namespace {

class MemoryFileReader final : public OpenFile {
 public:
  explicit MemoryFileReader(std::span<const uint8_t> bytes) : left_(bytes) {}

  size_t Read(uint8_t* out, size_t size) override {
    // Once the span is empty every read returns 0, which is the end that the PC's fread stops at.
    const size_t got = std::min(size, left_.size());
    std::copy_n(left_.begin(), got, out);
    left_ = left_.subspan(got);
    return got;
  }

 private:
  std::span<const uint8_t> left_;
};

}  // namespace

std::unique_ptr<OpenFile> MemoryFiles::Open(std::string_view name, std::string& why_not) {
  for (const MemoryFile& file : files_) {
    if (file.name == name) return std::make_unique<MemoryFileReader>(file.bytes);
  }
  why_not = std::strerror(ENOENT);
  return nullptr;
}

}  // namespace pc
