/*
 * Tests RunProgram from end to end, with a scripted console and a recording display installed in
 * place of the machine's own. Each Run prefixes the program name, builds argv, points the file
 * layer at the test's temporary folder and runs the whole program. The display records moments:
 * kPassBegins carries the band start, and each square and each pass end is reported as well. Its
 * on_progress hook lets a test inspect the screen, BUF and the colour table in the middle of a
 * run. The tests cover the width word, the order of phases, which picture and palette show,
 * missing or empty pictures, the key waits and the bells.
 */
#include "transition/driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/pc.h"
#include "posix/folder_files.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_folder.h"
#include "transition/globals.h"

namespace {

using testing_support::RecordingDisplay;
using testing_support::ScriptedConsole;
using testing_support::TempFolder;

// Two pictures: the first with a palette of one hue ramp, the second with different indices and a
// palette that must never reach the screen.
struct Pictures {
  // Each palette1 entry k has all three components equal to k, since i / 3 is k for the bytes 3k
  // to 3k+2. palette2 runs the other way, 255 - k.
  std::vector<uint8_t> palette1 = std::vector<uint8_t>(768), palette2 = std::vector<uint8_t>(768);
  std::vector<uint8_t> pixels1 = std::vector<uint8_t>(64000), pixels2 = std::vector<uint8_t>(64000);
  Pictures() {
    for (int i = 0; i < 768; ++i) {
      palette1[i] = static_cast<uint8_t>(i / 3);
      palette2[i] = static_cast<uint8_t>(255 - i / 3);
    }
    for (int i = 0; i < 64000; ++i) {
      // pixels1 uses the indices 0 to 250. pixels2 is (row + column) mod 256, so the two pictures
      // differ almost everywhere.
      pixels1[i] = static_cast<uint8_t>(i % 251);
      pixels2[i] = static_cast<uint8_t>((i / 320 + i % 320) % 256);
    }
  }
};

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is opened once per test. Each Run wraps this descriptor in a fresh FolderFiles,
    // and TearDown closes it.
    folder_fd_ = open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY);
    pc::Install(console_, display_);
  }
  void TearDown() override { close(folder_fd_); }

  void WritePictures(const Pictures& p) {
    folder_.Write("pic1.raw", testing_support::RawPicture(p.palette1, p.pixels1));
    folder_.Write("pic2.raw", testing_support::RawPicture(p.palette2, p.pixels2));
  }

  void Run(std::vector<std::string> words) {
    // argv[0] is the program's name, and argv points into words, which lives until RunProgram
    // returns.
    words.insert(words.begin(), "bandsweep");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix::FolderFiles files(folder_fd_);
    pc::UseFiles(files);
    RunProgram(static_cast<int>(words.size()), argv.data());
  }

  // The value of each kPassBegins moment, in order: the band start of each pass.
  std::vector<int32_t> BandStarts() const {
    std::vector<int32_t> starts;
    for (const auto& m : display_.moments)
      if (m.kind == pc::Moment::kPassBegins) starts.push_back(m.value);
    return starts;
  }

  TempFolder folder_;
  int folder_fd_ = -1;
  // Two keys, one for each of the run's two waits.
  ScriptedConsole console_{"ab"};
  RecordingDisplay display_;
};

TEST_F(DriverTest, TheWidthWordSetsTheNumberOfPasses) {
  struct Case {
    std::vector<std::string> words;
    int16_t range;
    int passes;
  };
  // The passes follow the band starts 0, range, 2·range and so on while they stay below 256. A
  // range of 3 gives 86 starts (0 to 255), 12 gives 22 (the last at 252), and 100 gives 3 (0, 100,
  // 200). The word reads as a 16-bit number, so 65552 wraps to 16, -65535 wraps to 1, and 40000
  // becomes negative and falls back to the default. Any word count other than one also gives the
  // default of 16.
  const Case cases[] = {
      {{}, 16, 16},
      {{"8"}, 8, 32},
      {{"+8"}, 8, 32},
      {{"1"}, 1, 256},
      {{"3"}, 3, 86},
      {{"12abc"}, 12, 22},
      {{"100"}, 100, 3},
      {{"255"}, 255, 2},
      {{"256"}, 256, 1},
      {{"1000"}, 1000, 1},
      {{"65552"}, 16, 16},
      {{" \t+7"}, 7, 37},
      {{"8", "9"}, 16, 16},
      {{"1", "2", "3"}, 16, 16},
      // 10^23 - 1 wraps to 65535, a width of -1: the default.
      {{"99999999999999999999999"}, 16, 16},
      // Widths below 1 run as the default instead of sweeping forever.
      {{"0"}, 16, 16},
      {{"abc"}, 16, 16},
      {{"+-5"}, 16, 16},
      {{"-8"}, 16, 16},
      {{"40000"}, 16, 16},
      {{"-65535"}, 1, 256},
      {{""}, 16, 16},
  };
  for (const Case& c : cases) {
    // Fresh objects each time, so the console's log and the display's counts do not pile up from
    // case to case.
    console_ = ScriptedConsole("ab");
    display_ = RecordingDisplay();
    Run(c.words);
    EXPECT_EQ(RANGE, c.range) << testing::PrintToString(c.words);
    const std::vector<int32_t> starts = BandStarts();
    ASSERT_EQ(static_cast<int>(starts.size()), c.passes) << testing::PrintToString(c.words);
    for (size_t k = 0; k < starts.size(); ++k)
      ASSERT_EQ(starts[k], static_cast<int32_t>(k) * c.range);
    // Each pass draws one square for each size from 320 down to 1.
    EXPECT_EQ(display_.Count(pc::Moment::kSquareDone), 320 * c.passes);
    EXPECT_EQ(PassCount(c.range), c.passes) << "what the recorder is told";
  }
}

TEST_F(DriverTest, TheRunGoesThroughItsPhasesInOrder) {
  WritePictures(Pictures());
  Run({});
  // Clearing, the title, the first wait, four bells, the second wait, and back to text mode.
  const std::vector<std::string> expected = {
      "clear", "out:Brastel'96 == SUXX FOREVER", "wait", "out:\a\a\a\a", "wait", "text"};
  EXPECT_EQ(console_.log, expected);
  EXPECT_EQ(console_.stdout_bytes, std::string("Brastel'96 == SUXX FOREVER\a\a\a\a"));
  EXPECT_EQ(display_.modes, (std::vector<uint8_t>{vga::kGraphicsMode, vga::kTextMode}));
}

TEST_F(DriverTest, TheSecondPictureIsRevealedInTheFirstPicturesColours) {
  const Pictures p;
  WritePictures(p);
  bool checked_first_pass = false;
  // Checked at the start of the first pass (band start 0), before any pixel has been swept.
  display_.on_progress = [&](const pc::Moment& m) {
    if (m.kind != pc::Moment::kPassBegins || m.value != 0) return;
    checked_first_pass = true;
    EXPECT_EQ(std::memcmp(pc::VGA, p.pixels1.data(), 64000), 0) << "the first picture is shown";
    EXPECT_EQ(std::memcmp(BUF, p.pixels2.data(), 64000), 0) << "the second waits in BUF";
  };
  // A width of 100 keeps the run to 3 passes.
  Run({"100"});
  EXPECT_TRUE(checked_first_pass);
  // Mode 03h has reset the colours; the graphics memory still holds the last screen.
  EXPECT_EQ(std::memcmp(pc::VGA, p.pixels2.data(), 64000), 0);
}

TEST_F(DriverTest, ColoursDuringThePassesAreTheFirstPicturesPalette) {
  const Pictures p;
  WritePictures(p);
  int checked = 0;
  display_.on_progress = [&](const pc::Moment& m) {
    if (m.kind != pc::Moment::kPassEnds) return;
    ++checked;
    // Only red is checked, since every component of a palette1 entry is the same; the 8-bit byte k
    // becomes the 6-bit k >> 2.
    for (int k = 0; k < 256; ++k) ASSERT_EQ(vga::Colours()[k].r, p.palette1[3 * k] >> 2);
  };
  Run({});
  // 16 passes at the default range of 16.
  EXPECT_EQ(checked, 16);
}

TEST_F(DriverTest, WithoutPicturesEveryPhaseStillRunsOverABlankScreen) {
  int passes = 0;
  display_.on_progress = [&](const pc::Moment& m) {
    if (m.kind != pc::Moment::kPassEnds) return;
    ++passes;
    EXPECT_EQ(vga::Colours(), vga::DefaultColours());
  };
  Run({});
  EXPECT_EQ(passes, 16);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(pc::VGA[i], 0) << i;
  EXPECT_EQ(console_.log.back(), "text");
}

// Checked once, at the first pass's start: an empty file still leaves every entry at zero.
TEST_F(DriverTest, AnEmptyFirstPictureBlacksOutTheColourTable) {
  Pictures p;
  folder_.Write("pic1.raw", {});
  folder_.Write("pic2.raw", testing_support::RawPicture(p.palette2, p.pixels2));
  bool checked = false;
  display_.on_progress = [&](const pc::Moment& m) {
    if (m.kind != pc::Moment::kPassBegins || checked) return;
    checked = true;
    for (const vga::Rgb6& c : vga::Colours()) ASSERT_EQ(c, (vga::Rgb6{0, 0, 0}));
  };
  Run({});
  EXPECT_TRUE(checked);
}

TEST_F(DriverTest, ATwoByteKeySatisfiesBothWaits) {
  // An extended key puts two bytes in the keyboard buffer at once: the second one is still there
  // for the final wait, which then never asks the console.
  auto console = ScriptedConsole::PerWait({std::string("\0\x48", 2)});
  // A local console replaces console_ here, so its own log is the one counted.
  pc::Install(console, display_);
  Run({});
  EXPECT_EQ(std::count(console.log.begin(), console.log.end(), "wait"), 1);
}

TEST_F(DriverTest, AtTheEndOfTheInputBothWaitsReturn) {
  // With no keys at all, both waits return anyway, and the run still finishes all 16 passes and
  // ends in text mode.
  console_ = ScriptedConsole("");
  Run({});
  EXPECT_EQ(console_.log.back(), "text");
  EXPECT_EQ(display_.Count(pc::Moment::kPassEnds), 16);
}

TEST_F(DriverTest, BellsReachTheDisplayAndAreHeardOnlyWhenStandardOutputIsTheTerminal) {
  for (bool terminal : {false, true}) {
    console_ = ScriptedConsole("ab");
    console_.stdout_is_terminal = terminal;
    display_ = RecordingDisplay();
    // A width of 256 gives a single pass. The four bells reach the display either way, but are
    // heard only on a terminal.
    Run({"256"});
    EXPECT_EQ(display_.bells, 4);
    EXPECT_EQ(display_.heard_bells, terminal ? 4 : 0);
  }
}

}  // namespace
