// The console of a recorded run: no text screen, standard output goes nowhere, and every key wait
// is answered at once.
#pragma once

#include "display/platform.h"

namespace record {

class AnsweringConsole final : public pc::Console {
 public:
  // picture_folder: where the run's picture files are opened, -1 for the current folder.
  explicit AnsweringConsole(int picture_folder) : picture_folder_(picture_folder) {}

  // The run's first act. Starting a run puts the machine at power-on, file folder included, so
  // this is where the picture folder is chosen, before the first file is opened.
  void ClearScreen() override { pc::SetFileFolder(picture_folder_); }
  void WriteStdout(std::string_view) override {}
  bool StdoutIsTerminal() const override { return false; }
  bool WaitKeys(pc::KeyBuffer& keys, int) override {
    keys.push_back('\r');
    return true;
  }

 private:
  int picture_folder_;
};

}  // namespace record
