// The bandsweep executable run as a user runs it, with its standard streams redirected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bandsweep_version.h"
#include "tests/support/paths.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets the built executable and copies of the two example pictures in a fresh
    // folder, where the program opens them by these names.
    program_ = testing_support::BuildDir() / "bandsweep";
    for (const char* name : {"pic1.raw", "pic2.raw"})
      fs::copy_file(testing_support::SourceDir() / "examples" / name, folder_.path() / name);
  }

  // Runs a shell command in the picture folder, headless; returns its exit status.
  int Shell(const std::string& command) {
    // The folder and the command are placed inside single quotes, so neither may hold a single
    // quote. A run still going after 60 seconds is ended by timeout, and its non-zero status fails
    // the test.
    const std::string line = "cd '" + folder_.path().string() + "' && BANDSWEEP_DISPLAY=none " +
                             "timeout 60 sh -c '" + command + "'";
    // The returned wait status is 0 only when the shell exits with 0.
    return std::system(line.c_str());
  }

  testing_support::TempFolder folder_;
  fs::path program_;
};

// Each run's entire standard output: a 26-byte line followed by four BEL characters, one per bell,
// 30 bytes in all.
const std::string kThirtyBytes = "Brastel'96 == SUXX FOREVER\a\a\a\a";

TEST_F(ProgramTest, RedirectedOutputHoldsTheBannerAndTheBellsAlone) {
  // The two piped bytes answer the run's waits, and nothing but the 30 bytes may reach the
  // redirected output.
  ASSERT_EQ(Shell("printf xy | " + program_.string() + " > out.bin"), 0);
  EXPECT_EQ(ReadFile(folder_.path() / "out.bin"), kThirtyBytes);
}

TEST_F(ProgramTest, AnEndedInputEndsBothWaits) {
  // Both /dev/null and an empty regular file end input at once; the run must finish and exit 0
  // instead of waiting.
  for (const char* input : {"/dev/null", "empty"}) {
    std::ofstream(folder_.path() / "empty").close();
    ASSERT_EQ(Shell(program_.string() + " 256 < " + input + " > out.bin"), 0) << input;
    EXPECT_EQ(ReadFile(folder_.path() / "out.bin"), kThirtyBytes) << input;
  }
}

TEST_F(ProgramTest, EachWaitTakesExactlyOneByteOfAPipedInput) {
  // The braces give both commands the same pipe. The program must take only "a" and "b", one byte
  // per wait, and leave the rest to cat; anything it read ahead would be missing from rest.txt.
  ASSERT_EQ(Shell("printf abcdef | { " + program_.string() + " > out.bin; cat > rest.txt; }"), 0);
  EXPECT_EQ(ReadFile(folder_.path() / "rest.txt"), "cdef");
}

TEST_F(ProgramTest, MissingPicturesAreNoErrorButAreReported) {
  fs::remove(folder_.path() / "pic1.raw");
  fs::remove(folder_.path() / "pic2.raw");
  // With both pictures gone the run still exits 0 with its 30 bytes. Each failed open is one line
  // on standard error, pic2.raw before pic1.raw.
  ASSERT_EQ(Shell(program_.string() + " 0 < /dev/null > out.bin 2> err.txt"), 0);
  EXPECT_EQ(ReadFile(folder_.path() / "out.bin"), kThirtyBytes);
  const std::string tail =
      " (No such file or directory): nothing is loaded from it and the screen stays as it is\n";
  EXPECT_EQ(ReadFile(folder_.path() / "err.txt"), "bandsweep: cannot open \"pic2.raw\"" + tail +
                                                      "bandsweep: cannot open \"pic1.raw\"" + tail);
}

// A setting that is not understood: one line on standard error, what was given and what is taken
// instead; the run and its 30 bytes as ever.
TEST_F(ProgramTest, SettingsNotUnderstoodAreReportedInOneLine) {
  struct Case {
    std::string setting, line;
  };
  // Each rejected value must give exactly the expected line. The cases cover exact matching (a
  // leading space, capitals), a number below the range, a long value cut to 40 bytes and marked
  // with "...", and a newline shown as \n.
  for (const Case& c : std::vector<Case>{
           {"BANDSWEEP_DISPLAY=termnal",
            "BANDSWEEP_DISPLAY=\"termnal\" is not understood (auto, window, terminal or none): "
            "using auto"},
           {"BANDSWEEP_DISPLAY=\" terminal\"",
            "BANDSWEEP_DISPLAY=\" terminal\" is not understood (auto, window, terminal or none): "
            "using auto"},
           {"BANDSWEEP_SPEED=1e-300",
            "BANDSWEEP_SPEED=\"1e-300\" is not understood (a number from 0.01 to 1000, or max): "
            "using 1"},
           {"BANDSWEEP_SPEED=abc",
            "BANDSWEEP_SPEED=\"abc\" is not understood (a number from 0.01 to 1000, or max): "
            "using 1"},
           // A long value is cut short: 40 bytes of it are enough to recognise it.
           {"BANDSWEEP_SPEED=" + std::string(100000, '9'),
            "BANDSWEEP_SPEED=\"" + std::string(40, '9') +
                "\"... is not understood (a number from 0.01 to 1000, or max): using 1"},
           {"BANDSWEEP_TERMINAL=\"six\nel\"",
            "BANDSWEEP_TERMINAL=\"six\\nel\" is not understood (auto, blocks or sixel): using "
            "auto"},
           {"BANDSWEEP_LOOK=CRT",
            "BANDSWEEP_LOOK=\"CRT\" is not understood (sharp or crt): using sharp"},
       }) {
    // No desktop, so that auto runs headless here too.
    ASSERT_EQ(Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + c.setting + " " +
                    program_.string() + " < /dev/null > out.bin 2> err.txt"),
              0)
        << c.setting;
    EXPECT_EQ(ReadFile(folder_.path() / "out.bin"), kThirtyBytes) << c.setting;
    EXPECT_EQ(ReadFile(folder_.path() / "err.txt"), "bandsweep: " + c.line + "\n");
  }
  // Both ends of the range and "max" are accepted, and an understood setting writes nothing to
  // standard error.
  for (const char* understood : {"BANDSWEEP_SPEED=0.01", "BANDSWEEP_SPEED=1000",
                                 "BANDSWEEP_SPEED=max", "BANDSWEEP_TERMINAL=blocks",
                                 "BANDSWEEP_LOOK=sharp", "BANDSWEEP_LOOK=crt"}) {
    ASSERT_EQ(Shell(std::string(understood) + " " + program_.string() +
                    " < /dev/null > out.bin 2> err.txt"),
              0);
    EXPECT_EQ(ReadFile(folder_.path() / "err.txt"), "") << understood;
  }
}

// As the sole argument, --version and --help each print to standard output and exit 0 without a
// run.
TEST_F(ProgramTest, HelpAndVersionAloneAnswerWithoutARun) {
  ASSERT_EQ(Shell(program_.string() + " --version < /dev/null > out.txt"), 0);
  EXPECT_EQ(ReadFile(folder_.path() / "out.txt"), "bandsweep " BANDSWEEP_VERSION "\n");
  ASSERT_EQ(Shell(program_.string() + " --help < /dev/null > out.txt"), 0);
  const std::string help = ReadFile(folder_.path() / "out.txt");
  EXPECT_TRUE(help.starts_with("usage: bandsweep [WIDTH]\n")) << help;
  EXPECT_NE(help.find("BANDSWEEP_SPEED"), std::string::npos);
  // With another word they are words like any other: a run, with the default width.
  for (const char* words : {"--help 8", "--version --help", "--hel"}) {
    ASSERT_EQ(Shell(program_.string() + " " + words + " < /dev/null > out.bin"), 0);
    EXPECT_EQ(ReadFile(folder_.path() / "out.bin"), kThirtyBytes) << words;
  }
}

}  // namespace
