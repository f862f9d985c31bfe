// The text screen of the page: a small text area that shows what the program writes to standard
// output. It has no keys of its own: the page's keys reach the program through the display.
#pragma once

#include "backends/browser/page.h"
#include "machine/back_end.h"

namespace host {

class BrowserConsole final : public pc::Console {
 public:
  void ClearScreen() override { page_text_clear(); }
  void WriteStdout(std::string_view bytes) override { page_text_write(bytes.data(), bytes.size()); }
  // The page is the console: the bells are heard.
  bool StdoutIsTerminal() const override { return true; }
  bool WaitKeys(pc::KeyBuffer& keys, int) override { return !keys.empty(); }
  // Mode 3 clears the text screen as it comes back.
  void TextModeSet() override { page_text_clear(); }
};

}  // namespace host
