// Where the built executables and the source tree are, as the build tells the tests.
#pragma once

#include <filesystem>

namespace testing_support {

inline std::filesystem::path BuildDir() { return BANDSWEEP_BUILD_DIR; }
inline std::filesystem::path SourceDir() { return BANDSWEEP_SOURCE_DIR; }

}  // namespace testing_support
