// Whole files out. Output goes to a temporary file in the destination's folder and takes
// the destination's name only once it is complete, so a failed or interrupted run never leaves a
// half-written file under that name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace raw {

// A file written in full under a temporary name, waiting to be renamed into place. Dropped
// without Commit, the temporary file is removed.
class StagedFile {
 public:
  StagedFile(const std::string& path, std::span<const uint8_t> bytes);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Renames the temporary file to the destination; a ToolError if that fails.
  void Commit();

 private:
  std::string path_;
  std::string temp_path_;
  int slot_ = -1;  // where an interrupting signal finds the temporary name
};

// Stages and commits one file.
void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace raw
