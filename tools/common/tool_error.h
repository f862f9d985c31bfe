// The one kind of failure the tools report: a message for the user, shown on one line.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "machine/messages.h"
#include "tools/common/outcome.h"

namespace tools {

struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Names in messages are quoted as the program's own messages quote them, so that a message
// stays on one line whatever the name holds.
using pc::Quoted;

// "'PATH': what went wrong", the shape of every message about a file.
ToolError FileError(const std::string& path, const std::string& what);

// "'PATH': verb: reason" for the system error number error.
ToolError SystemError(const std::string& path, const std::string& verb, int error);

// Runs a tool's work and turns every failure into one line on stderr, "TOOL: message", and exit
// status 2. Returns what run returns when it succeeds.
int ReportFailures(std::string_view tool, const std::function<int()>& run);

inline constexpr int kFailed = 2;

// What a core made, in a native tool: the value, or the core's failure thrown as the tool's error.
template <typename T>
T Take(Outcome<T> outcome) {
  if (!outcome.ok()) throw ToolError(outcome.failure().message);
  return std::move(outcome.value());
}

}  // namespace tools
