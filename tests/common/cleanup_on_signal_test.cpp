// A signal that ends the process takes what was being written with it: the temporary file and
// the folders the run made. Ignored signals stay ignored.
#include "tools/common/cleanup_on_signal.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/common/output_file.h"
#include "tools/common/output_folder.h"

namespace {

namespace fs = std::filesystem;

// A child that makes new/deeper, writes part of new/deeper/out, says so on the pipe and waits
// for a signal; with the signal ignored beforehand, it finishes the file and exits 0.
pid_t StartWriter(const fs::path& base, int ignored_signal, int ready_pipe) {
  const pid_t child = fork();
  if (child != 0) return child;
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  if (ignored_signal != 0) std::signal(ignored_signal, SIG_IGN);
  tools::OutputFolder folder((base / "new" / "deeper").string());
  tools::OutputFile file((base / "new" / "deeper" / "out").string());
  file.Write("part");
  (void)!write(ready_pipe, "r", 1);
  if (ignored_signal == 0) {
    for (;;) pause();
  }
  usleep(200'000);  // time for the ignored signal to arrive
  file.Commit();
  folder.Keep();
  _exit(0);
}

struct Ending {
  int status;  // how the writer ended: the signal, or 0 for a clean exit
  bool left_anything;
};

Ending SignalTheWriter(int signal_number, int ignored_signal) {
  testing_support::TempFolder folder;
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  const pid_t child = StartWriter(folder.path(), ignored_signal, ready[1]);
  char byte;
  EXPECT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  close(ready[1]);
  kill(child, signal_number);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFSIGNALED(status) ? WTERMSIG(status) : 100 + WEXITSTATUS(status),
          !fs::is_empty(folder.path())};
}

class EndingSignal : public testing::TestWithParam<int> {};

TEST_P(EndingSignal, RemovesWhatWasBeingWrittenAndEndsAsTheSignalWould) {
  const Ending ending = SignalTheWriter(GetParam(), 0);
  EXPECT_EQ(ending.status, GetParam()) << strsignal(GetParam());
  EXPECT_FALSE(ending.left_anything) << strsignal(GetParam());
}

// Every catchable signal whose default ends the process, but the faults a sanitizer may handle.
INSTANTIATE_TEST_SUITE_P(All, EndingSignal,
                         testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGUSR1,
                                         SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                                         SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS,
                                         SIGRTMIN, SIGRTMAX),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Signal" + std::to_string(info.param);
                         });

// Someone saves a file in the folder the run made and writes in: the signal takes the run's
// temporary file, and leaves theirs and the folders it is in.
TEST(EndingSignalWithOthersFiles, LeavesTheirFileAndItsFolder) {
  testing_support::TempFolder folder;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = StartWriter(folder.path(), 0, ready[1]);
  char byte;
  EXPECT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  close(ready[1]);
  std::ofstream(folder.path() / "new" / "deeper" / "notes.txt") << "theirs";
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
    left.push_back(entry.path().lexically_relative(folder.path()).string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"new", "new/deeper", "new/deeper/notes.txt"}));
}

TEST(IgnoredSignal, StaysIgnoredAndTheRunFinishes) {
  // As under nohup: a hang-up the parent ignored must not end the run.
  const Ending ending = SignalTheWriter(SIGHUP, SIGHUP);
  EXPECT_EQ(ending.status, 100);
  EXPECT_TRUE(ending.left_anything);
}

}  // namespace
