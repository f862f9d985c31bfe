// The pictures a recording runs the program on, and the pairs it runs it on in turn: the pair in
// a folder (pic1.raw, pic2.raw), or a set of pictures (01.raw, 02.raw, ...) that share one palette,
// each sweeping into the next; there and back, the last sweeps back into the first.
#pragma once

#include <string>
#include <vector>

namespace record {

// Whether a name in a set folder is one of its pictures: digits, then ".raw".
bool IsSetPictureName(const std::string& name);

// The pictures of a set folder, its picture names in the order of their numbers (then by name).
// Throws ToolError when the folder cannot be read or holds fewer than two.
std::vector<std::string> SetPictures(const std::string& folder);

}  // namespace record
