/*
 * Runs a built program in a child process, like a user would, and collects its output, exit status
 * and peak memory. Standard input is /dev/null, standard output goes to a pipe, and standard error
 * goes to a pipe or a pseudo-terminal. The parent reads both channels until each reports its end,
 * and only then waits for the child. Reading first matters: a child writing more than a pipe holds
 * would otherwise block forever, and the parent's copies of the write ends must be closed first,
 * or no read would ever see the end.
 */
#include "tests/support/tool_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/paths.h"

extern char** environ;

namespace testing_support {
namespace {

// read_end stays with the test and write_end becomes the child's descriptor. text is the string
// that collects what arrives.
struct Channel {
  int read_end = -1, write_end = -1;
  std::string* text;
};

// With a pseudo-terminal, openpty gives the controlling side in ends[0] and the terminal in
// ends[1], so the test reads the former. The size, 24 rows by the given columns, is applied only
// when columns is above 0.
Channel OpenChannel(std::string* text, bool pty, int columns = 0) {
  Channel channel{-1, -1, text};
  int ends[2];
  winsize size{};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(columns);
  if (pty ? openpty(&ends[0], &ends[1], nullptr, nullptr, columns > 0 ? &size : nullptr) != 0
          : pipe(ends) != 0) {
    throw std::runtime_error("cannot make a channel to the program");
  }
  channel.read_end = ends[0];
  channel.write_end = ends[1];
  return channel;
}

// Reads both channels to their ends; a pty reports EIO once the other side is closed.
void Drain(Channel (&channels)[2]) {
  // open counts the channels not yet at their end. A channel that has ended gets -1, which poll
  // skips, so the loop stops once both have ended.
  for (int open = 2; open > 0;) {
    pollfd fds[2];
    for (int i = 0; i < 2; ++i) fds[i] = {channels[i].read_end, POLLIN, 0};
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // revents also carries POLLHUP and POLLERR, so a closed channel is still read here, and that
      // read ends it.
      if (channels[i].read_end < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(channels[i].read_end, buffer, sizeof buffer);
      if (got > 0) {
        channels[i].text->append(buffer, static_cast<size_t>(got));
      } else {
        close(channels[i].read_end);
        channels[i].read_end = -1;
        --open;
      }
    }
  }
}

}  // namespace

ToolRun RunTool(const std::string& program, const std::vector<std::string>& words,
                const RunSettings& settings) {
  const std::string path = (BuildDir() / program).string();
  std::vector<std::string> all{path};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<char*> argv;
  // argv points into the strings of all, which have to outlive the posix_spawn call.
  for (std::string& word : all) argv.push_back(word.data());
  argv.push_back(nullptr);

  ToolRun run;
  Channel channels[2] = {OpenChannel(&run.output, false),
                         OpenChannel(&run.error_output, settings.stderr_on_pty, settings.pty_columns)};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  for (int i = 0; i < 2; ++i) {
    // The child's standard output becomes channels[0] and its standard error channels[1]. The read
    // ends are closed in the child so that only the parent holds them.
    posix_spawn_file_actions_adddup2(&actions, channels[i].write_end, 1 + i);
    posix_spawn_file_actions_addclose(&actions, channels[i].read_end);
  }
  if (!settings.folder.empty()) {
    // A glibc extension: the child changes folder before it runs, and the test's own folder stays
    // as it was.
    posix_spawn_file_actions_addchdir_np(&actions, settings.folder.c_str());
  }
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closed even when spawning failed, so the descriptors are not leaked before the throw.
  for (Channel& channel : channels) close(channel.write_end);
  if (spawned != 0) throw std::runtime_error("cannot run " + path);
  if (settings.cpu_seconds > 0) {
    // Set as soon as it runs: what it spent before is a matter of microseconds.
    const rlimit limit{static_cast<rlim_t>(settings.cpu_seconds),
                       static_cast<rlim_t>(settings.cpu_seconds) + 5};
    // The soft limit brings SIGXCPU, and the hard limit, five seconds later, brings SIGKILL if the
    // program survives the first.
    prlimit(pid, RLIMIT_CPU, &limit, nullptr);
  }

  Drain(channels);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  // ru_maxrss is in kilobytes on Linux.
  run.max_resident_kb = usage.ru_maxrss;
  // A signal is folded into the code as a shell does: SIGKILL (9), for example, gives 137.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace testing_support
