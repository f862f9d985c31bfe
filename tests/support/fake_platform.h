// A console and a display for tests: keys come from a script, standard output is captured, and
// every mode switch, moment and bell is logged.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "machine/back_end.h"

namespace testing_support {

// Each wait hands over the next byte of the script, and once the script is used up every wait
// reports that input has ended.
class ScriptedConsole : public pc::Console {
 public:
  // The script is copied byte by byte into the queue that WaitKeys drains from the front.
  explicit ScriptedConsole(std::string keys = "") : keys_(keys.begin(), keys.end()) {}

  void ClearScreen() override { log.push_back("clear"); }
  void WriteStdout(std::string_view bytes) override {
    stdout_bytes.append(bytes);
    log.push_back("out:" + std::string(bytes));
  }
  bool StdoutIsTerminal() const override { return stdout_is_terminal; }
  // The timeout is ignored: the wait never blocks, and "wait" is logged even when no key is left.
  bool WaitKeys(pc::KeyBuffer& keys, int) override {
    log.push_back("wait");
    if (keys_.empty()) return false;
    keys.push_back(keys_.front());
    keys_.pop_front();
    return true;
  }
  void TextModeSet() override { log.push_back("text"); }

  std::string stdout_bytes;
  std::vector<std::string> log;
  bool stdout_is_terminal = false;

 private:
  std::deque<uint8_t> keys_;
};

// Keeps every mode switch and moment in the order they came and adds up the bells.
class RecordingDisplay : public pc::Display {
 public:
  void ModeSet(uint8_t mode) override { modes.push_back(mode); }
  void Progress(const pc::Moment& moment) override {
    moments.push_back(moment);
    // The hook runs after the moment is stored, so it already finds that moment in moments.
    if (on_progress) on_progress(moment);
  }
  void Bells(int count) override { bells += count; }

  // Counts the logged moments of one kind, adding the comparison's 0 or 1 for each.
  int Count(pc::Moment::Kind kind) const {
    int n = 0;
    for (const auto& m : moments) n += m.kind == kind;
    return n;
  }

  std::vector<uint8_t> modes;
  std::vector<pc::Moment> moments;
  std::function<void(const pc::Moment&)> on_progress;
  int bells = 0;
};

}  // namespace testing_support
