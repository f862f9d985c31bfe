#include "tools/raw/image_loader.h"

#include <stb_image.h>

#include <memory>

#include "tools/raw/file_bytes.h"
#include "tools/raw/tool_error.h"

namespace raw {
namespace {

// A limit well above any photograph, so a corrupt header cannot ask for gigabytes.
constexpr long long kMostPixels = 1LL << 26;  // 8192 x 8192

// No format stb_image reads packs more than about eight thousand pixels into a byte: a 1-bit PNG
// of one colour does, deflate's best of about a thousand to one times eight pixels a byte; the
// run-length formats pack far fewer. A header that claims more than twice that for the bytes that
// follow it is damaged; decoding it would cost seconds and gigabytes for nothing.
constexpr long long kMostPixelsPerByte = 1 << 14;

}  // namespace

RgbaImage LoadImage(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  if (bytes.empty()) throw FileError(path, "empty file, not an image");
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw FileError(path, "file too large");
  const int size = static_cast<int>(bytes.size());

  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), size, &width, &height, &channels)) {
    throw FileError(path, "not an image of a known kind (PNG, JPEG, BMP, GIF, TGA, ...)");
  }
  const long long pixels_claimed = static_cast<long long>(width) * height;
  if (pixels_claimed > kMostPixels) {
    throw FileError(
        path, "image too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  }
  if (pixels_claimed > kMostPixelsPerByte * size) {
    throw FileError(path, "damaged image (its header claims " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels in " + std::to_string(size) +
                              " bytes)");
  }
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
      stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4), stbi_image_free);
  if (!pixels || width <= 0 || height <= 0) {
    const char* reason = stbi_failure_reason();
    throw FileError(path, std::string("damaged or unsupported image (") +
                              (reason ? reason : "no picture") + ")");
  }
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels.get(), pixels.get() + static_cast<size_t>(width) * height * 4);
  return image;
}

}  // namespace raw
