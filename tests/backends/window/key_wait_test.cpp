// A key wait sleeps until a key comes from the window or the terminal.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "tests/backends/window/window_fixture.h"

namespace {

using namespace window_testing;
using testing_support::ScriptedConsole;

// Says whether the graphics mode is set before the wait, so the wait is tested with the window
// open and with the text screen only.
struct QuietCase {
  const char* name;
  bool window;
};
void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class KeyWait : public WindowTest, public ::testing::WithParamInterface<QuietCase> {};

using testing_support::PipeConsole;

TEST_P(KeyWait, UsesNoProcessorTimeWhileItWaits) {
  PipeConsole console;
  auto display = host::WindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  if (GetParam().window) {
    display->ModeSet(vga::kGraphicsMode, vga::AdapterScreen());
    ASSERT_NE(display->window(), nullptr);
  }
  // After 800 ms the thread types a key on the console, which is the only thing that can end the
  // wait.
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(console.Type("k"));
  });
  pc::KeyBuffer keys;
  const auto start = Clock::now();
  // CLOCK_PROCESS_CPUTIME_ID counts every thread of the process. The typist mostly sleeps, so
  // nearly all of this time is the waiting thread's.
  const double cpu_start = CpuSeconds();
  const bool got = display->WaitKeys(console, keys, vga::AdapterScreen());
  const double cpu_s = CpuSeconds() - cpu_start;
  const double wall_s = std::chrono::duration<double>(Clock::now() - start).count();
  // The thread is joined before the checks, so its EXPECT has run and it never outlives the
  // console it types on.
  typist.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(Bytes(keys.begin(), keys.end()), Bytes{'k'});
  EXPECT_GT(wall_s, 0.7);
  // Waiting by polling would take nearly all of the 0.8 s; a blocked wait takes next to nothing.
  EXPECT_LT(cpu_s, 0.1) << "processor time during a wait of " << wall_s << " s";
  // Closes the window that the graphics mode opened.
  display->ModeSet(vga::kTextMode, vga::AdapterScreen());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTheWindow, KeyWait,
                         ::testing::Values(QuietCase{"WindowOpen", true},
                                           QuietCase{"TextScreen", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
