// The console on a Unix terminal: the controlling terminal is the text screen, standard output is
// the process's own, and keys come from standard input as the PC's key codes.
#pragma once

#include "backends/terminal/descriptor_console.h"
#include "backends/terminal/key_decoder.h"

namespace host {

class UnixConsole final : public DescriptorConsole {
 public:
  UnixConsole();
  ~UnixConsole() override;
  UnixConsole(const UnixConsole&) = delete;
  UnixConsole& operator=(const UnixConsole&) = delete;

  void ClearScreen() override;
  void WriteStdout(std::string_view bytes) override;
  bool StdoutIsTerminal() const override { return stdout_is_terminal_; }
  bool WaitKeys(pc::KeyBuffer& keys, int timeout_ms) override;
  int KeyFd() const override { return input_ended_ ? -1 : 0; }
  void TextModeSet() override;

  // The controlling terminal, for control sequences and their answers; -1 when there is none.
  int TerminalFd() const { return tty_fd_; }

  // Whether keys come from the controlling terminal itself, so its answers arrive among them.
  bool KeysFromTerminal() const { return keys_from_terminal_; }

  // The terminal was asked and its answer has not come in full (started: what came of it): the
  // rest, whenever it comes, is no key.
  void ExpectAnswer(std::string_view started) { key_decoder_.ExpectAnswer(started); }

 private:
  int tty_fd_ = -1;
  bool keys_from_terminal_ = false;
  bool stdout_is_terminal_ = false;
  bool stdin_is_terminal_ = false;
  bool input_ended_ = false;
  TerminalKeyDecoder key_decoder_;
};

}  // namespace host
