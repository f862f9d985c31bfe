// A fresh folder for one test's files, removed with everything in it afterwards.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "bandsweep-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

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

// A RAW picture file: 32 header bytes, the palette, the indices.
inline std::vector<uint8_t> RawPicture(const std::vector<uint8_t>& palette768,
                                       const std::vector<uint8_t>& pixels64000,
                                       uint8_t header_byte = 0) {
  // Sized once and filled in place: growing a 32-byte vector by insertion makes GCC 12 at -O3
  // warn, falsely, of a copy out of bounds.
  std::vector<uint8_t> file(32 + palette768.size() + pixels64000.size(), header_byte);
  const auto pixels = std::copy(palette768.begin(), palette768.end(), file.begin() + 32);
  std::copy(pixels64000.begin(), pixels64000.end(), pixels);
  return file;
}

}  // namespace testing_support
