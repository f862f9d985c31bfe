// Both tools answer --help and --version on standard output, exit 0 and do nothing else.
#include <gtest/gtest.h>

#include <sstream>

#include "bandsweep_version.h"
#include "tests/support/tool_run.h"

namespace {

// Each test runs the named tool as a separate program through RunTool and checks its exit code,
// standard output and standard error together.
class Help : public testing::TestWithParam<std::string> {};

TEST_P(Help, UsageAndEveryOptionWithinEightyColumns) {
  const testing_support::ToolRun run = testing_support::RunTool(GetParam(), {"--help"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.error_output, "");
  EXPECT_TRUE(run.output.starts_with("usage: " + GetParam() + " ")) << run.output;
  // The trailing space means a longer name that only starts with the option, such as "--versions",
  // does not count as listing it.
  for (const char* option : {"-h, --help ", "--version "}) {
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
  }
  // Every line of the help, the usage line included, must fit 80 columns; getline drops the
  // newline, so size counts only the visible bytes.
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST_P(Help, VersionFromTheProject) {
  const testing_support::ToolRun run = testing_support::RunTool(GetParam(), {"--version"});
  EXPECT_EQ(run.exit_code, 0);
  // BANDSWEEP_VERSION is joined to " " at compile time, so the whole output must be the tool name,
  // one space, the project's version and one newline.
  EXPECT_EQ(run.output, GetParam() + " " BANDSWEEP_VERSION "\n");
  EXPECT_EQ(run.error_output, "");
}

// gtest parameter names may hold only letters, digits and underscores, so the hyphenated tool
// names are mapped to Raw and Record for the test names.
INSTANTIATE_TEST_SUITE_P(Tools, Help, testing::Values("bandsweep-record", "bandsweep-raw"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param == "bandsweep-raw" ? std::string("Raw")
                                                                : std::string("Record");
                         });

}  // namespace
