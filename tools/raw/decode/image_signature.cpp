/*
 * Names an image format from a file's first bytes. Has compares a string at an offset and answers
 * false when the head is too short, so no check reads past the end. ImageFormatOf tries the
 * signatures in a fixed order and returns the first that matches. The weaker BMP and PNM tests,
 * which look at more than a prefix, come last.
 */
#include "tools/raw/decode/image_signature.h"

#include <algorithm>
#include <string_view>

namespace raw {
namespace {

bool Has(std::span<const uint8_t> head, size_t at, std::string_view bytes) {
  // Each char is cast to uint8_t before the comparison, so bytes above 0x7F match the bytes read
  // from the file.
  return head.size() >= at + bytes.size() &&
         std::equal(bytes.begin(), bytes.end(), head.begin() + static_cast<long>(at),
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

uint32_t Little32(std::span<const uint8_t> head, size_t at) {
  // Little-endian, so the bytes 40, 0, 0, 0 give 40. The top byte is cast before shifting by 24 so
  // the result stays in uint32_t. The caller must hold at + 4 bytes.
  return head[at] | head[at + 1] << 8 | head[at + 2] << 16 |
         static_cast<uint32_t>(head[at + 3]) << 24;
}

// "BM" alone is too weak a sign; a bitmap's second header states its own size, one of a few.
bool IsBmp(std::span<const uint8_t> head) {
  // 18 bytes cover the four-byte field that starts at offset 14.
  if (!Has(head, 0, "BM") || head.size() < 18) return false;
  const uint32_t info_size = Little32(head, 14);
  return info_size == 12 || info_size == 40 || info_size == 52 || info_size == 56 ||
         info_size == 64 || info_size == 108 || info_size == 124;
}

// PBM, PGM, PPM, PAM and PFM: "P", a digit or F or f, then white space.
bool IsPnm(std::span<const uint8_t> head) {
  // Three bytes are needed: the P, the kind and one space.
  if (head.size() < 3 || head[0] != 'P') return false;
  const std::string_view kinds = "1234567Ff", spaces = " \t\r\n";
  return kinds.find(static_cast<char>(head[1])) != std::string_view::npos &&
         spaces.find(static_cast<char>(head[2])) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> ImageFormatOf(std::span<const uint8_t> head) {
  using namespace std::string_view_literals;
  if (Has(head, 0, "\x89PNG\r\n\x1a\n"sv)) return "PNG";
  if (Has(head, 0, "\xff\xd8\xff"sv)) return "JPEG";
  if (Has(head, 0, "GIF87a") || Has(head, 0, "GIF89a")) return "GIF";
  if (Has(head, 0, "RIFF") && Has(head, 8, "WEBP")) return "WebP";
  if (Has(head, 0, "II*\0"sv) || Has(head, 0, "MM\0*"sv)) return "TIFF";
  // These brands are compared at offset 4, whatever the first four bytes hold.
  if (Has(head, 4, "ftypheic") || Has(head, 4, "ftypheix") || Has(head, 4, "ftypmif1") ||
      Has(head, 4, "ftypmsf1")) {
    return "HEIC";
  }
  if (Has(head, 4, "ftypavif") || Has(head, 4, "ftypavis")) return "AVIF";
  if (Has(head, 0, "\0\0\0\x0cJXL \r\n\x87\n"sv)) return "JPEG XL";
  if (Has(head, 0, "8BPS")) return "Photoshop";
  if (IsBmp(head)) return "BMP";
  if (IsPnm(head)) return "PNM";
  return std::nullopt;
}

}  // namespace raw
