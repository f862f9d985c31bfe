// Closing the window: the bandsweep executable, run on a pseudo-terminal as from a shell, is at
// its final wait when its window is closed the way a window manager closes it. The program ends at
// once, with the text screen cleared and the terminal's settings as they were before it started.
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, Status) would clash with it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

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

class ClosingTheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    x_ = XOpenDisplay(nullptr);
    if (x_ == nullptr) GTEST_SKIP() << "no X display here; scripts/test runs this under Xvfb";
    for (const char* name : {"pic1.raw", "pic2.raw"}) {
      std::filesystem::copy_file(testing_support::SourceDir() / "examples" / name,
                                 folder_.path() / name);
    }
  }
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (x_ != nullptr) XCloseDisplay(x_);
  }

  // Reads what the program writes to its terminal until text has appeared (after from) or time
  // is up.
  bool ReadUntil(const std::string& text, std::chrono::milliseconds limit, size_t from = 0) {
    const auto give_up = Clock::now() + limit;
    while (output_.find(text, from) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) <= 0) {
        if (left.count() <= 0) return false;
        continue;
      }
      char bytes[4096];
      const ssize_t got = read(master_, bytes, sizeof bytes);
      if (got <= 0) return false;
      output_.append(bytes, static_cast<size_t>(got));
    }
    return true;
  }

  ::Display* x_ = nullptr;
  testing_support::TempFolder folder_;
  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  std::string output_;
};

TEST_F(ClosingTheWindow, EndsTheRunAtOnceWithTheTerminalRestored) {
  ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  ASSERT_NE(before.c_lflag & ICANON, 0u);

  std::string program = (testing_support::BuildDir() / "bandsweep").string();
  std::string width = "256";
  char* argv[] = {program.data(), width.data(), nullptr};
  // The bells ring with nothing to hear them.
  std::vector<std::string> settings = {"BANDSWEEP_DISPLAY=window", "BANDSWEEP_SPEED=max",
                                       "SDL_AUDIODRIVER=dummy"};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "BANDSWEEP_", 10) != 0) settings.emplace_back(*variable);
  }
  std::vector<char*> envp;
  for (auto& setting : settings) envp.push_back(setting.data());
  envp.push_back(nullptr);

  child_ = fork();
  ASSERT_GE(child_, 0);
  if (child_ == 0) {
    // A session of its own, with the pseudo-terminal as its controlling terminal, as in a shell.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
    close(master_);
    if (chdir(folder_.path().c_str()) != 0) _exit(126);
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }

  ASSERT_TRUE(ReadUntil("Brastel'96 == SUXX FOREVER", std::chrono::seconds(20))) << output_;
  ASSERT_EQ(write(master_, "x", 1), 1);
  // The bells come after the passes, right before the final wait, with the window open.
  ASSERT_TRUE(ReadUntil("\a\a\a\a", std::chrono::seconds(30))) << output_;
  Window window = 0;
  for (int tries = 0; tries < 100 && window == 0; ++tries) {
    window = FindWindow(x_, DefaultRootWindow(x_), "bandsweep", child_);
    if (window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(window, 0u) << "no window titled bandsweep";
  const auto bells_at = output_.size();
  AskToClose(x_, window);

  int status = 0;
  pid_t ended = 0;
  const auto give_up = Clock::now() + std::chrono::seconds(10);
  while ((ended = waitpid(child_, &status, WNOHANG)) == 0 && Clock::now() < give_up) {
    ReadUntil("\x1b[2J", std::chrono::milliseconds(20), bells_at);
  }
  ASSERT_EQ(ended, child_) << "the program went on after its window was closed";
  child_ = -1;
  ReadUntil("\x1b[2J", std::chrono::milliseconds(500), bells_at);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_NE(output_.find("\x1b[H\x1b[2J", bells_at), std::string::npos)
      << "the text screen is not cleared";
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameSettings(before, after)) << "the terminal is left in another mode";
}

}  // namespace
