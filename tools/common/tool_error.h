// The one kind of failure the tools report: a message for the user, shown on one line.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tools {

struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A name as messages show it: in single quotes, with control characters, quotes and backslashes
// escaped, so that a message stays on one line whatever the name holds.
std::string Quoted(std::string_view name);

// "'PATH': what went wrong", the shape of every message about a file.
ToolError FileError(const std::string& path, const std::string& what);

// "'PATH': verb: reason" for the system error number error.
ToolError SystemError(const std::string& path, const std::string& verb, int error);

// Runs a tool's work and turns every failure into one line on stderr, "TOOL: message", and exit
// status 2. Returns what run returns when it succeeds.
int ReportFailures(std::string_view tool, const std::function<int()>& run);

inline constexpr int kFailed = 2;

}  // namespace tools
