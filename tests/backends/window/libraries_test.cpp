// The window's and the audio's libraries are loaded only when a window is opened: a headless or
// terminal run of the bandsweep executable maps none of them, from its start to its final wait.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_on_pty.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ProgramOnPty;

const char* const kWindowLibraries[] = {"libSDL2", "libpulse", "libasound", "libX11", "libwayland"};

std::string Maps(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream maps;
  maps << file.rdbuf();
  return maps.str();
}

// The window libraries among the program's mappings, by name.
std::string WindowLibrariesMapped(pid_t pid) {
  const std::string maps = Maps(pid);
  std::string found;
  for (const char* library : kWindowLibraries) {
    if (maps.find(std::string("/") + library) != std::string::npos)
      found += library + std::string(" ");
  }
  return found;
}

// Runs the program with these settings to its first wait and on to its final one (after the
// passes, with the graphics screen shown); returns the window libraries mapped at each.
std::vector<std::string> LibrariesAtTheWaits(const std::vector<std::string>& settings,
                                             const std::vector<std::string>& unset) {
  ProgramOnPty program({"256"}, settings, unset);
  std::vector<std::string> found;
  if (!program.ReadUntil("Brastel'96 == SUXX FOREVER", 20s)) {
    ADD_FAILURE() << "no banner: " << program.output();
    return found;
  }
  found.push_back(WindowLibrariesMapped(program.pid()));
  program.Type("x");
  if (!program.ReadUntil("\a\a\a\a", 30s)) {
    ADD_FAILURE() << "no bells: " << program.output();
    return found;
  }
  found.push_back(WindowLibrariesMapped(program.pid()));
  program.Type("x");
  return found;
}

struct Case {
  const char* name;
  std::vector<std::string> settings;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class NoWindowRun : public ::testing::TestWithParam<Case> {};

TEST_P(NoWindowRun, MapsNoWindowOrAudioLibrary) {
  // No desktop in sight, so nothing would pull a window in but the program itself.
  const auto found =
      LibrariesAtTheWaits(GetParam().settings, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], "") << "at the first wait";
  EXPECT_EQ(found[1], "") << "at the final wait";
}

INSTANTIATE_TEST_SUITE_P(
    Displays, NoWindowRun,
    ::testing::Values(Case{"Headless", {"BANDSWEEP_DISPLAY=none", "BANDSWEEP_SPEED=max"}},
                      Case{"Terminal",
                           {"BANDSWEEP_DISPLAY=terminal", "BANDSWEEP_TERMINAL=blocks",
                            "BANDSWEEP_SPEED=max", "TERM=xterm-256color"}},
                      Case{"AutoWithoutDesktop",
                           {"BANDSWEEP_DISPLAY=auto", "BANDSWEEP_SPEED=max", "TERM=dumb"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The other side: a run with a window does load them, so the check above can see them.
TEST(WindowRun, MapsSdlOnceTheWindowOpens) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    GTEST_SKIP() << "no X display here; scripts/test runs this under Xvfb";
  }
  const auto found = LibrariesAtTheWaits(
      {"BANDSWEEP_DISPLAY=window", "BANDSWEEP_SPEED=max", "SDL_AUDIODRIVER=dummy"}, {});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(found[1].find("libSDL2"), std::string::npos) << "at the final wait";
}

}  // namespace
