// The option scanner: values after "=" or in the next word, operands in order, and one clear
// message for each way a command line goes wrong.
#include "tools/common/option_scanner.h"

#include <gtest/gtest.h>

namespace {

// One command line and what it must produce; name becomes the test's own name.
struct ScanCase {
  const char* name;
  std::vector<std::string> words;
  std::string got;  // what the options received, then "|" and the operands; or the error
};

class Scan : public testing::TestWithParam<ScanCase> {};

// Each handler appends to got as it is called, so the string shows the order of calls; the
// operands ScanOptions returns follow, each after "|". A ToolError replaces everything collected
// so far with its message alone.
TEST_P(Scan, ReadsTheWordsAsTheTableSays) {
  std::string got;
  // Rows give names, value placeholder, description and handler: "OUT" and "N" need a value, an
  // empty placeholder makes a flag, and "[=KIND]" takes a value only after "=", as the
  // ValueLeftOut case shows with "--dither a".
  const tools::Option table[] = {
      {"-o", "OUT", "", [&](const std::string& v) { got += "o=" + v + " "; }},
      {"--fps", "N", "", [&](const std::string& v) { got += "fps=" + v + " "; }},
      {"-h, --help", "", "", [&](const std::string&) { got += "help "; }},
      {"--dither", "[=KIND]", "", [&](const std::string& v) { got += "dither=" + v + " "; }},
  };
  try {
    // " for test" is the text placed after the option's name in the unknown-option message, as in:
    // unknown option "--colour" for test (see --help).
    for (const std::string& operand : tools::ScanOptions(GetParam().words, table, " for test")) {
      got += "|" + operand;
    }
  } catch (const tools::ToolError& error) {
    got = error.what();
  }
  EXPECT_EQ(got, GetParam().got);
}

// Per these cases, "-8" and a lone "-" are operands, "--" makes every later word an operand, and
// "--colour=red" names only the part before "=" in its message.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scan,
    testing::Values(
        ScanCase{
            "ValuesBothWays", {"-o", "a.gif", "--fps=25", "--fps", "30"}, "o=a.gif fps=25 fps=30 "},
        ScanCase{"OperandsInOrder", {"8", "-o", "x", "-8", "-", "9"}, "o=x |8|-8|-|9"},
        ScanCase{"EveryNameOfARow", {"-h", "--help"}, "help help "},
        ScanCase{"DashDashEndsOptions", {"--", "--fps", "-o"}, "|--fps|-o"},
        ScanCase{"EmptyValueAfterEquals", {"--fps="}, "fps= "},
        ScanCase{"Unknown", {"--colour"}, "unknown option \"--colour\" for test (see --help)"},
        ScanCase{"UnknownWithValue",
                 {"--colour=red"},
                 "unknown option \"--colour\" for test (see --help)"},
        ScanCase{"MissingValue", {"-o", "x", "--fps"}, "--fps needs a value"},
        ScanCase{"ValueForAFlag", {"--help=yes"}, "--help takes no value"},
        ScanCase{
            "ValueLeftOut", {"--dither", "a", "--dither=ordered"}, "dither= dither=ordered |a"}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// Ranges are inclusive: 65535 passes at the top edge, while 65536 is refused below.
TEST(Values, NumbersInRangeAndChoicesByName) {
  EXPECT_EQ(tools::WholeNumber("--loop", "65535", 0, 65535), 65535);
  EXPECT_DOUBLE_EQ(tools::Number("--hold", "0.5", 0, 600, "from 0 to 600"), 0.5);
  EXPECT_EQ(tools::Choice<int>("--every", "pass", {{"tick", 1}, {"square", 2}, {"pass", 3}}), 3);
  // Returns the ToolError message, or "accepted" when parse throws nothing, so a value that should
  // have been refused shows up as a plain mismatch.
  const auto message = [](const std::function<void()>& parse) {
    try {
      parse();
    } catch (const tools::ToolError& error) {
      return std::string(error.what());
    }
    return std::string("accepted");
  };
  // Trailing junk is refused whole: "25x" is not read as 25.
  EXPECT_EQ(message([] { tools::WholeNumber("--loop", "65536", 0, 65535); }),
            "--loop takes a whole number from 0 to 65535, not \"65536\"");
  EXPECT_EQ(message([] { tools::WholeNumber("--fps", "25x", 1, 1000); }),
            "--fps takes a whole number from 1 to 1000, not \"25x\"");
  EXPECT_EQ(message([] { tools::Number("--speed", "nan", 0.01, 1000, "from 0.01 to 1000"); }),
            "--speed takes a number from 0.01 to 1000, not \"nan\"");
  EXPECT_EQ(message([] {
              // The refused word's newline comes back escaped as \n, keeping the message on one
              // line; the choices are listed joined by "or".
              tools::Choice<int>("--every", "frame\n", {{"tick", 1}, {"pass", 3}});
            }),
            "--every takes tick or pass, not \"frame\\n\"");
}

// Lines stay within 79 columns, continued under the description's column.
TEST(Help, EveryOptionWithItsValueAndWhatItDoes) {
  // Handlers are left null: only the help text is built here.
  const tools::Option table[] = {
      {"-o", "OUT", "what to write", nullptr},
      {"--dither", "[=KIND]", "how", nullptr},
      {"-h, --help", "",
       "show this help and exit, and a long text that goes on past the end of "
       "one line so that it wraps under its own column",
       nullptr},
  };
  // The description column starts at 17, which is the longest name with its value
  // ("--dither[=KIND]", 15 characters) plus two spaces. A required value is set off by a space
  // ("-o OUT"), an optional one is joined on. The wrapped line is 17 + 62 = 79 characters, so
  // "end" moves to the next line.
  EXPECT_EQ(tools::OptionHelp(table),
            "-o OUT           what to write\n"
            "--dither[=KIND]  how\n"
            "-h, --help       show this help and exit, and a long text that goes on past the\n"
            "                 end of one line so that it wraps under its own column\n");
}

}  // namespace
