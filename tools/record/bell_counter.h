// The recorder's console: nobody watches, so every key wait is answered at once and standard
// output goes nowhere, but the bells the program writes there are counted, for a video to sound.
#pragma once

#include <algorithm>
#include <string_view>

#include "backends/null/answering_console.h"

namespace record {

class BellCounter final : public pc::Console {
 public:
  void ClearScreen() override {}
  void WriteStdout(std::string_view bytes) override {
    bells_ += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\a'));
  }
  bool StdoutIsTerminal() const override { return false; }
  bool WaitKeys(pc::KeyBuffer& keys, int timeout_ms) override {
    return answering_.WaitKeys(keys, timeout_ms);
  }
  int KeyFd() const override { return -1; }
  void TextModeSet() override {}

  int bells() const { return bells_; }

 private:
  host::AnsweringConsole answering_;
  int bells_ = 0;
};

}  // namespace record
