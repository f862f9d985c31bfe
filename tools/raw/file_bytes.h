// Whole files in, for the converter's inputs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace raw {

// The whole file; a ToolError names the path when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace raw
