/*
 * Builds and recognises zero-padded set picture names.
 */
#include "tools/raw/encode/set_names.h"

#include <algorithm>
#include <cctype>

namespace raw {

std::string SetPictureName(size_t index, size_t count) {
  // For a set of 150 the width is 3, so index 8 gives 009.raw; sets under 100 use 2 digits.
  const size_t width = std::max<size_t>(2, std::to_string(count).size());
  std::string number = std::to_string(index + 1);
  return std::string(width - number.size(), '0') + number + ".raw";
}

bool IsSetPictureName(std::string_view name) {
  if (!name.ends_with(".raw")) return false;
  // A bare ".raw" leaves no digits and is rejected.
  const std::string_view digits = name.substr(0, name.size() - 4);
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

}  // namespace raw
