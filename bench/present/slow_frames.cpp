// The live display's pace when every frame is slow: a paced default run whose each presented
// frame takes COST milliseconds (a window on a busy machine, a software-drawn desktop), timed from
// the first key to the final screen on display, beside the emulated PC's time. The window and the
// page share this display's pacer; no window is opened here, so anyone can re-run it.
//
//   slow_frames [COST_MS...]      (default: 0 50 100 150 250)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/live/live_display.h"
#include "backends/null/answering_console.h"
#include "machine/machine.h"
#include "transition/driver.h"

namespace {

using Clock = std::chrono::steady_clock;

// A display whose frames take cost each; notes when the first key is taken and when the final
// screen is on display.
class SlowDisplay final : public host::LiveDisplay {
 public:
  explicit SlowDisplay(std::chrono::milliseconds cost) : LiveDisplay(1.0), cost_(cost) {}

  void Progress(const pc::Moment& moment, vga::ScreenSource& screen) override {
    if (moment.kind == pc::Moment::kKeyWait) wait_ns_ = moment.emulated_ns;
    LiveDisplay::Progress(moment, screen);
  }
  // The first key wait is the banner's: the run starts once its key is taken. The last is the
  // final screen's, drawn before the wait.
  bool WaitKeys(pc::Console& console, pc::KeyBuffer& keys, vga::ScreenSource& screen) override {
    const bool typed = LiveDisplay::WaitKeys(console, keys, screen);
    if (!first_) {
      first_ = Clock::now();
      first_ns_ = wait_ns_;
    } else {
      final_shown_ = shown_;
      last_ns_ = wait_ns_;
    }
    return typed;
  }
  void Bells(int, bool) override {}

  double RealSeconds() const {
    return std::chrono::duration<double>(final_shown_ - *first_).count();
  }
  double EmulatedSeconds() const { return static_cast<double>(last_ns_ - first_ns_) / 1e9; }

 protected:
  void ShowGraphics(bool) override {}
  void Present(vga::ScreenSource& screen) override {
    (void)screen.Take();
    std::this_thread::sleep_for(cost_);
    shown_ = Clock::now();
  }

 private:
  std::chrono::milliseconds cost_;
  uint64_t wait_ns_ = 0, first_ns_ = 0, last_ns_ = 0;
  std::optional<Clock::time_point> first_;
  Clock::time_point shown_{}, final_shown_{};
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> costs{0, 50, 100, 150, 250};
  if (argc > 1) costs.assign({});
  for (int k = 1; k < argc; ++k) costs.push_back(std::atoi(argv[k]));
  if (chdir(BANDSWEEP_SOURCE_DIR "/examples") != 0) return 2;
  std::printf("| ms a frame | first key to final screen | emulated | late |\n|---|---|---|---|\n");
  for (const int cost : costs) {
    host::AnsweringConsole console;
    SlowDisplay display{std::chrono::milliseconds(cost)};
    pc::Install(console, display);
    std::string name = "bandsweep";
    char* words[] = {name.data(), nullptr};
    RunProgram(1, words);
    const double real = display.RealSeconds(), emulated = display.EmulatedSeconds();
    std::printf("| %d | %.3f s | %.3f s | %.1f%% |\n", cost, real, emulated,
                100 * (real / emulated - 1));
  }
  return 0;
}
