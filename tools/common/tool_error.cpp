/*
 * Builds the tools' messages about files, and runs a tool's work so that any std::exception it
 * throws ends as one line on stderr and exit status kFailed.
 */
#include "tools/common/tool_error.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace tools {

ToolError FileError(const std::string& path, const std::string& what) {
  return ToolError(Quoted(path) + ": " + what);
}

ToolError SystemError(const std::string& path, const std::string& verb, int error) {
  return FileError(path, verb + ": " + std::strerror(error));
}

int ReportFailures(std::string_view tool, const std::function<int()>& run) {
  std::string message;
  try {
    return run();
  } catch (const std::bad_alloc&) {
    // bad_alloc is caught before std::exception, its base, so running out of memory reads as these
    // words rather than the library's own text.
    message = "out of memory";
  } catch (const std::exception& error) {
    message = error.what();
  }
  // Whatever a library put in its message, the error stays one line.
  for (char& c : message) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(tool.size()), tool.data(), message.c_str());
  return kFailed;
}

}  // namespace tools
