// The bandsweep executable run as a user runs it, with its standard streams redirected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/paths.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = testing_support::BuildDir() / "bandsweep";
    for (const char* name : {"pic1.raw", "pic2.raw"})
      fs::copy_file(testing_support::SourceDir() / "examples" / name, folder_.path() / name);
  }

  // Runs a shell command in the picture folder, headless; returns its exit status.
  int Shell(const std::string& command) {
    const std::string line = "cd '" + folder_.path().string() + "' && BANDSWEEP_DISPLAY=none " +
                             "timeout 60 sh -c '" + command + "'";
    return std::system(line.c_str());
  }

  testing_support::TempFolder folder_;
  fs::path program_;
};

const std::string kThirtyBytes = "Brastel'96 == SUXX FOREVER\a\a\a\a";

TEST_F(ProgramTest, RedirectedOutputHoldsTheBannerAndTheBellsAlone) {
  ASSERT_EQ(Shell("printf xy | " + program_.string() + " > out.bin"), 0);
  EXPECT_EQ(ReadFile(folder_.path() / "out.bin"), kThirtyBytes);
}

TEST_F(ProgramTest, AnEndedInputEndsBothWaits) {
  for (const char* input : {"/dev/null", "empty"}) {
    std::ofstream(folder_.path() / "empty").close();
    ASSERT_EQ(Shell(program_.string() + " 256 < " + input + " > out.bin"), 0) << input;
    EXPECT_EQ(ReadFile(folder_.path() / "out.bin"), kThirtyBytes) << input;
  }
}

TEST_F(ProgramTest, EachWaitTakesExactlyOneByteOfAPipedInput) {
  ASSERT_EQ(Shell("printf abcdef | { " + program_.string() + " > out.bin; cat > rest.txt; }"), 0);
  EXPECT_EQ(ReadFile(folder_.path() / "rest.txt"), "cdef");
}

TEST_F(ProgramTest, MissingPicturesAreNoError) {
  fs::remove(folder_.path() / "pic1.raw");
  fs::remove(folder_.path() / "pic2.raw");
  ASSERT_EQ(Shell(program_.string() + " 0 < /dev/null > out.bin"), 0);
  EXPECT_EQ(ReadFile(folder_.path() / "out.bin"), kThirtyBytes);
}

}  // namespace
