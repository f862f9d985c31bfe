// Picture files held in memory, for a host with no folder to give (the page): each reads as a
// regular file of its bytes would, and no other name opens.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/back_end.h"

namespace pc {

struct MemoryFile {
  std::string_view name;
  std::span<const uint8_t> bytes;
};

// The names and bytes stay the caller's and must outlive the run.
class MemoryFiles final : public Files {
 public:
  explicit MemoryFiles(std::span<const MemoryFile> files) : files_(files.begin(), files.end()) {}

  std::unique_ptr<OpenFile> Open(std::string_view name, std::string& why_not) override;
  std::string Shown(std::string_view name) const override { return std::string(name); }

 private:
  std::vector<MemoryFile> files_;
};

}  // namespace pc
