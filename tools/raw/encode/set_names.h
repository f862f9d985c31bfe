// The names of a set's pictures in their folder: 01.raw, 02.raw, ... in the order the photos
// were given, every name as wide (two digits, more when the set needs them), so that sorted by
// name they come in that order and each transition's pair is one name and the next.
#pragma once

#include <string>
#include <string_view>

namespace raw {

// The name of picture number index (from 0) of a set of count.
std::string SetPictureName(size_t index, size_t count);

// Whether a file name is one a set's picture may have (digits, then ".raw").
bool IsSetPictureName(std::string_view name);

}  // namespace raw
