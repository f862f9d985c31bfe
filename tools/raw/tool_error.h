// The one kind of failure the converter reports: a message for the user, shown on one line.
#pragma once

#include <stdexcept>
#include <string>

namespace raw {

struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "PATH: what went wrong", the shape of every message about a file.
inline ToolError FileError(const std::string& path, const std::string& what) {
  return ToolError(path + ": " + what);
}

}  // namespace raw
