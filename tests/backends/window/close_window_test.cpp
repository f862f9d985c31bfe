// Closing the window: the bandsweep executable, run on a pseudo-terminal as from a shell, is at
// its final wait when its window is closed the way a window manager closes it, or taken away from
// outside (its X client killed, as xkill does, or its window destroyed by another client). The
// program ends at once, with status 0, nothing on standard error, the text screen cleared and the
// terminal's settings as they were before it started.
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, Status) would clash with it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/program_on_pty.h"

namespace {

// The process that owns a window, as it says (_NET_WM_PID); 0 when it does not.
long WindowPid(::Display* x, Window window) {
  const Atom pid_atom = XInternAtom(x, "_NET_WM_PID", True);
  if (pid_atom == 0) return 0;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(x, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && count == 1 && format == 32) {
    pid = *reinterpret_cast<long*>(data);
  }
  if (data != nullptr) XFree(data);
  return pid;
}

// The top-level window with this title that process pid owns, searched for among the screen's
// windows: tests running beside this one open windows of the same title.
Window FindWindow(::Display* x, Window under, const char* title, pid_t pid) {
  char* name = nullptr;
  if (XFetchName(x, under, &name) != 0 && name != nullptr) {
    const bool found = std::strcmp(name, title) == 0 && WindowPid(x, under) == pid;
    XFree(name);
    if (found) return under;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(x, under, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned k = 0; k < count && found == 0; ++k) {
    found = FindWindow(x, children[k], title, pid);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// What a window manager's close button does: ask the window to delete itself.
void AskToClose(::Display* x, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XFlush(x);
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

enum class Closing { kAsked, kClientKilled, kWindowDestroyed };

void Close(::Display* x, Window window, Closing how) {
  switch (how) {
    case Closing::kAsked:
      AskToClose(x, window);
      break;
    case Closing::kClientKilled:
      XKillClient(x, window);
      break;
    case Closing::kWindowDestroyed:
      XDestroyWindow(x, window);
      break;
  }
  XFlush(x);
}

class ClosingTheWindow : public ::testing::TestWithParam<Closing> {
 protected:
  void SetUp() override {
    x_ = XOpenDisplay(nullptr);
    if (x_ == nullptr) GTEST_SKIP() << "no X display here; scripts/test runs this under Xvfb";
  }
  void TearDown() override {
    if (x_ != nullptr) XCloseDisplay(x_);
  }

  ::Display* x_ = nullptr;
};

TEST_P(ClosingTheWindow, EndsTheRunAtOnceWithTheTerminalRestored) {
  // The bells ring with nothing to hear them.
  testing_support::ProgramOnPty program(
      {"256"}, {"BANDSWEEP_DISPLAY=window", "BANDSWEEP_SPEED=max", "SDL_AUDIODRIVER=dummy"},
      {"BANDSWEEP_TERMINAL"});
  ASSERT_GT(program.pid(), 0);
  const termios& before = program.SettingsAtStart();
  ASSERT_NE(before.c_lflag & ICANON, 0u);

  ASSERT_TRUE(program.ReadUntil("Brastel'96 == SUXX FOREVER", std::chrono::seconds(20)))
      << program.output();
  ASSERT_TRUE(program.Type("x"));
  // The bells come after the passes, right before the final wait, with the window open.
  ASSERT_TRUE(program.ReadUntil("\a\a\a\a", std::chrono::seconds(30))) << program.output();
  Window window = 0;
  for (int tries = 0; tries < 100 && window == 0; ++tries) {
    window = FindWindow(x_, DefaultRootWindow(x_), "bandsweep", program.pid());
    if (window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(window, 0u) << "no window titled bandsweep";
  const auto bells_at = program.output().size();
  Close(x_, window, GetParam());

  const auto status = program.WaitForEnd(std::chrono::seconds(10));
  ASSERT_TRUE(status.has_value()) << "the program went on after its window was closed";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n" << program.output();
  EXPECT_NE(program.output().find("\x1b[H\x1b[2J", bells_at), std::string::npos)
      << "the text screen is not cleared";
  const auto after = program.TerminalSettings();
  ASSERT_TRUE(after.has_value());
  EXPECT_TRUE(SameSettings(before, *after)) << "the terminal is left in another mode";
  EXPECT_EQ(program.output().find("X Error", bells_at), std::string::npos) << program.output();
  EXPECT_EQ(program.output().find("XIO", bells_at), std::string::npos) << program.output();
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingTheWindow,
                         testing::Values(Closing::kAsked, Closing::kClientKilled,
                                         Closing::kWindowDestroyed),
                         [](const testing::TestParamInfo<Closing>& info) {
                           switch (info.param) {
                             case Closing::kAsked:
                               return "Asked";
                             case Closing::kClientKilled:
                               return "ClientKilled";
                             case Closing::kWindowDestroyed:
                               break;
                           }
                           return "WindowDestroyed";
                         });

}  // namespace
