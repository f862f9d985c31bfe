// Runs one of the built programs as a user would, and collects what it says.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ToolRun {
  int exit_code = -1;        // 128 + the signal's number when a signal ended it
  std::string output;        // standard output
  std::string error_output;  // standard error
  long max_resident_kb = 0;  // the most memory it held at once
};

struct RunSettings {
  std::filesystem::path folder;  // where it runs; the test's own current folder when empty
  bool stderr_on_pty = false;    // standard error is a terminal
  int pty_columns = 0;           // its width, when not the pseudo-terminal's default
  int cpu_seconds = 0;           // a limit on its processor time (SIGXCPU past it), when not 0
};

// Runs the program of this name in the build folder with these words. Standard input is
// /dev/null.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& words,
                const RunSettings& settings = {});

}  // namespace testing_support
