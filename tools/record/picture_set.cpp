/*
 * Lists the numbered RAW pictures of a --set folder and sorts them by the value of their numbers,
 * refusing a folder that cannot be read or holds fewer than two.
 */
#include "tools/record/picture_set.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "tools/common/tool_error.h"

namespace record {

bool IsSetPictureName(const std::string& name) {
  // dot is where ".raw" would begin; a name shorter than 4 gets 0, and dot < 1 also refuses a bare
  // ".raw" with no digits.
  const size_t dot = name.size() < 4 ? 0 : name.size() - 4;
  if (dot < 1 || name.compare(dot, 4, ".raw") != 0) return false;
  return std::all_of(name.begin(), name.begin() + static_cast<ptrdiff_t>(dot),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::vector<std::string> SetPictures(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // Errors land in error instead of throwing, so the loop stops at the first one and it is
  // reported below.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (IsSetPictureName(name)) names.push_back(name);
  }
  if (error) throw tools::SystemError(folder, "cannot read the set", error.value());
  // By number, however many digits (9.raw before 10.raw), then by name ("01" before "001").
  const auto number = [](const std::string& name) {
    // Leading zeros go, so "010" and "10" both give "10"; a name of only zeros gives "0".
    const std::string digits = name.substr(0, name.size() - 4);
    const size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : digits.substr(first);
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const std::string na = number(a), nb = number(b);
    // With zeros stripped, a shorter number is smaller ("9" before "10"), and equal lengths
    // compare as strings, which for digits is numeric order.
    if (na.size() != nb.size()) return na.size() < nb.size();
    return na != nb ? na < nb : a < b;
  });
  if (names.size() < 2) {
    throw tools::FileError(folder, "holds " + std::to_string(names.size()) +
                                       " pictures of a set: --set takes a folder of two or "
                                       "more, named 01.raw, 02.raw, ... in order");
  }
  return names;
}

}  // namespace record
