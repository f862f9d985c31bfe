// How far a recording has come, for whoever shows it: the recorder knows the run's length, the
// tool that started it knows where to draw (a terminal's bar, or nothing in the page).
#pragma once

namespace record {

class RunProgress {
 public:
  virtual ~RunProgress() = default;
  // fraction: 0 to 1.
  virtual void Show(double fraction) = 0;
  // The run is over.
  virtual void Done() = 0;
};

}  // namespace record
