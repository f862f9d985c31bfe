// The bandsweep executable run as from a shell: on a pseudo-terminal of its own that is its
// controlling terminal, in a folder holding the example pictures, with the settings given.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

class ProgramOnPty {
 public:
  using Clock = std::chrono::steady_clock;

  // settings: NAME=value lines that replace the test's own; unset: names taken away.
  ProgramOnPty(std::vector<std::string> args, std::vector<std::string> settings,
               const std::vector<std::string>& unset = {}) {
    for (const char* name : {"pic1.raw", "pic2.raw"}) {
      std::filesystem::copy_file(SourceDir() / "examples" / name, folder_.path() / name);
    }
    std::string program = (BuildDir() / "bandsweep").string();
    args.insert(args.begin(), program);
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string setting = *variable;
      const std::string name = setting.substr(0, setting.find('='));
      const auto named = [&](const std::string& s) { return s.rfind(name + "=", 0) == 0; };
      if (std::none_of(settings.begin(), settings.end(), named) &&
          std::find(unset.begin(), unset.end(), name) == unset.end()) {
        settings.push_back(setting);
      }
    }
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    tcgetattr(slave_, &settings_at_start_);
    child_ = fork();
    if (child_ == 0) {
      std::vector<char*> argv, envp;
      for (auto& arg : args) argv.push_back(arg.data());
      for (auto& setting : settings) envp.push_back(setting.data());
      argv.push_back(nullptr);
      envp.push_back(nullptr);
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
      close(master_);
      if (chdir(folder_.path().c_str()) != 0) _exit(126);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
  }
  ~ProgramOnPty() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  ProgramOnPty(const ProgramOnPty&) = delete;
  ProgramOnPty& operator=(const ProgramOnPty&) = delete;

  pid_t pid() const { return child_; }
  const std::string& output() const { return output_; }

  // Reads what the program writes to its terminal until text has appeared (after from) or time
  // is up. Reading all the while keeps a program that draws on its terminal from blocking.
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

  // The user types.
  bool Type(const std::string& keys) {
    return write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }

  // The terminal's settings before the program started, and as they are now.
  const termios& SettingsAtStart() const { return settings_at_start_; }
  std::optional<termios> TerminalSettings() const {
    termios settings{};
    if (tcgetattr(slave_, &settings) != 0) return std::nullopt;
    return settings;
  }

  // The program's wait status once it has ended, reading its output all the while; nothing when
  // it is still running after limit.
  std::optional<int> WaitForEnd(std::chrono::milliseconds limit) {
    const auto give_up = Clock::now() + limit;
    int status = 0;
    while (waitpid(child_, &status, WNOHANG) == 0) {
      if (Clock::now() >= give_up) return std::nullopt;
      ReadUntil(std::string(1, '\0'), std::chrono::milliseconds(20), output_.size());
    }
    child_ = -1;
    ReadUntil(std::string(1, '\0'), std::chrono::milliseconds(200), output_.size());
    return status;
  }

 private:
  TempFolder folder_;
  termios settings_at_start_{};
  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  std::string output_;
};

}  // namespace testing_support
