// A progress bar on stderr, drawn only when stderr is a terminal.
#pragma once

#include "backends/record/run_progress.h"

namespace record {

class ProgressBar final : public RunProgress {
 public:
  // Draws nothing unless fd is a terminal.
  explicit ProgressBar(int fd);
  // Ends the bar's line, so a message after an interrupted run starts on a line of its own.
  ~ProgressBar() override;
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // fraction: 0 to 1 (clamped). Redraws only when the bar would change.
  void Show(double fraction) override;
  // Clears the bar.
  void Done() override;

 private:
  int fd_;
  bool active_;
  int shown_ = -1;  // per mille last drawn
};

}  // namespace record
