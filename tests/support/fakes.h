// Consoles and a display for tests: keys from a script or a pipe, standard output captured, and
// every mode switch, moment and bell logged.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "backends/terminal/descriptor_console.h"
#include "machine/back_end.h"

namespace testing_support {

// Keys from a script: each wait takes the next entry (one key, or the two bytes of an extended
// key). When the script is used up the input ends, or with input_ends false each wait times out.
class ScriptedConsole : public pc::Console {
 public:
  // One key per wait.
  explicit ScriptedConsole(std::string keys = "") {
    for (char key : keys) waits_.emplace_back(1, key);
  }
  static ScriptedConsole PerWait(std::vector<std::string> waits) {
    ScriptedConsole console;
    console.waits_.assign(waits.begin(), waits.end());
    return console;
  }

  void ClearScreen() override { log.push_back("clear"); }
  void WriteStdout(std::string_view bytes) override {
    stdout_bytes.append(bytes);
    log.push_back("out:" + std::string(bytes));
  }
  bool StdoutIsTerminal() const override { return stdout_is_terminal; }
  bool WaitKeys(pc::KeyBuffer& keys, int) override {
    log.push_back("wait");
    if (on_wait) on_wait();
    if (waits_.empty()) return !input_ends;
    keys.insert(keys.end(), waits_.front().begin(), waits_.front().end());
    waits_.pop_front();
    return true;
  }
  void TextModeSet() override { log.push_back("text"); }

  std::string stdout_bytes;
  std::vector<std::string> log;
  bool stdout_is_terminal = false;
  bool input_ends = true;
  std::function<void()> on_wait;  // called at every wait, before it takes a key

 private:
  std::deque<std::string> waits_;
};

// Keys from a pipe, as a console whose standard input is a pipe or a terminal: a display can wait
// on its descriptor.
class PipeConsole final : public host::DescriptorConsole {
 public:
  PipeConsole() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~PipeConsole() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  PipeConsole(const PipeConsole&) = delete;
  PipeConsole& operator=(const PipeConsole&) = delete;

  void ClearScreen() override {}
  void WriteStdout(std::string_view) override {}
  bool StdoutIsTerminal() const override { return false; }
  bool WaitKeys(pc::KeyBuffer& keys, int timeout_ms) override {
    pollfd p{fds_[0], POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return true;
    char bytes[64];
    const ssize_t n = read(fds_[0], bytes, sizeof bytes);
    if (n <= 0) return false;
    keys.insert(keys.end(), bytes, bytes + n);
    return true;
  }
  int KeyFd() const override { return fds_[0]; }
  void TextModeSet() override {}

  // Whether all the bytes went into the pipe.
  bool Type(const std::string& bytes) {
    return write(fds_[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

 private:
  int fds_[2] = {-1, -1};
};

class RecordingDisplay : public pc::Display {
 public:
  void ModeSet(uint8_t mode, vga::ScreenSource&) override { modes.push_back(mode); }
  void Progress(const pc::Moment& moment, vga::ScreenSource&) override {
    moments.push_back(moment);
    if (on_progress) on_progress(moment);
  }
  void Bells(int count, bool heard) override {
    bells += count;
    if (heard) heard_bells += count;
  }
  bool WaitKeys(pc::Console& console, pc::KeyBuffer& keys, vga::ScreenSource&) override {
    return console.WaitKeys(keys, -1);
  }

  int Count(pc::Moment::Kind kind) const {
    int n = 0;
    for (const auto& m : moments) n += m.kind == kind;
    return n;
  }

  std::vector<uint8_t> modes;
  std::vector<pc::Moment> moments;
  std::function<void(const pc::Moment&)> on_progress;
  int bells = 0;
  int heard_bells = 0;
};

}  // namespace testing_support
