// The console of a run nobody watches (a recording, a benchmark): no text screen, standard output
// goes nowhere, and every key wait is answered at once.
#pragma once

#include "machine/back_end.h"

namespace host {

class AnsweringConsole final : public pc::Console {
 public:
  void ClearScreen() override {}
  void WriteStdout(std::string_view) override {}
  bool StdoutIsTerminal() const override { return false; }
  bool WaitKeys(pc::KeyBuffer& keys, int) override {
    keys.push_back('\r');
    return true;
  }
  void TextModeSet() override {}
};

}  // namespace host
