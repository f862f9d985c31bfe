// A fresh folder for one test's files, removed with everything in it afterwards.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/common/raw_file.h"

namespace testing_support {

class TempFolder {
 public:
  // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to sit in a writable buffer;
  // the folder it makes is owned by this object and goes away with it.
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "bandsweep-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    // Errors are swallowed so that the destructor never throws; a folder that cannot be removed is
    // simply left behind.
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Any file already under that name is replaced. The stream is a temporary, so it is flushed and
  // closed at the end of the statement, and the file is complete by the time its path is returned.
  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const auto file = path_ / name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  std::filesystem::path path_;
};

// A RAW picture file: 32 header bytes (all header_byte), the palette, the indices.
inline std::vector<uint8_t> RawPicture(const std::vector<uint8_t>& palette768,
                                       const std::vector<uint8_t>& pixels64000,
                                       uint8_t header_byte = 0) {
  std::vector<uint8_t> file = tools::EncodeRaw(palette768, pixels64000).value();
  // Only the header is overwritten, so a test can choose header bytes that a loader must skip,
  // while the palette and indices stay as encoded.
  std::fill_n(file.begin(), tools::kRawHeaderBytes, header_byte);
  return file;
}

}  // namespace testing_support
