// The console of a recorded run: no text screen, standard output goes nowhere, and every key wait
// is answered at once.
#pragma once

#include "display/platform.h"

namespace record {

class AnsweringConsole final : public pc::Console {
 public:
  void ClearScreen() override {}
  void WriteStdout(std::string_view) override {}
  bool StdoutIsTerminal() const override { return false; }
  bool WaitKeys(pc::KeyBuffer& keys, int) override {
    keys.push_back('\r');
    return true;
  }
};

}  // namespace record
