// Files the recorder writes appear whole or not at all: each is written under a temporary name in
// its own folder and renamed into place when complete.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace record {

// Something could not be written. The message names what and why, ready for one line on stderr.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OutputFile {
 public:
  // Creates the temporary file next to path. Throws OutputError when the folder refuses it.
  explicit OutputFile(std::string path);
  // Removes the temporary file unless Commit succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes);
  void Write(const void* data, size_t size) {
    Write(std::string_view(static_cast<const char*>(data), size));
  }
  FILE* stream() { return stream_; }

  // Closes the file and gives it its name. Throws OutputError on any write failure.
  void Commit();

  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void Fail(const char* what) const;

  std::string path_;
  std::string temp_path_;
  FILE* stream_ = nullptr;
};

// From now on SIGINT, SIGTERM and SIGHUP remove the temporary file being written before the
// process ends as the signal would end it.
void RemoveTemporaryFilesOnSignals();

// "path: reason" for the last system error.
std::string Describe(const std::string& path, int error);

}  // namespace record
