#include "tools/raw/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/raw/tool_error.h"

namespace raw {
namespace {

std::string Reason() { return std::strerror(errno); }

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw FileError(path, "cannot read: " + Reason());
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  const bool failed = std::ferror(file) != 0;
  const std::string reason = Reason();
  std::fclose(file);
  if (failed) throw FileError(path, "cannot read: " + reason);
  return bytes;
}

}  // namespace raw
