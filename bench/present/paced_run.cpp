// A paced run in the window, as a user watches it: from the first pass to the end of the last, the
// processor time the whole process takes (its share of a core) and the frames the window shows a
// second. Run by bench/present/window_cost, which gives it a desktop (Xvfb).
//
//   paced_run [WIDTH]      (default 16; the example pictures, at the emulated PC's own pace)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "backends/null/answering_console.h"
#include "backends/window/window_display.h"
#include "machine/machine.h"
#include "posix/folder_files.h"
#include "settings/settings.h"
#include "transition/driver.h"

namespace {

constexpr double kOwnPace = 1;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Passes everything on to the window display and notes where the passes begin and end.
class PassTimer final : public pc::Display {
 public:
  explicit PassTimer(host::WindowDisplay& window) : window_(window) {}
  void ModeSet(uint8_t mode, vga::ScreenSource& screen) override { window_.ModeSet(mode, screen); }
  void Progress(const pc::Moment& moment, vga::ScreenSource& screen) override {
    if (moment.kind == pc::Moment::kPassBegins && !started_) {
      started_ = true;
      Note(start_);
    }
    window_.Progress(moment, screen);
    if (moment.kind == pc::Moment::kPassEnds) Note(end_);
  }
  void Bells(int count, bool heard) override { window_.Bells(count, heard); }
  bool WaitKeys(pc::Console& console, pc::KeyBuffer& keys, vga::ScreenSource& screen) override {
    return window_.WaitKeys(console, keys, screen);
  }

  void Print() const {
    const double wall = end_.wall - start_.wall;
    const double cpu = end_.cpu - start_.cpu;
    const auto frames = end_.frames - start_.frames;
    std::printf("%.2f s  cpu %.3f s  share %.3f  frames %llu  per second %.1f\n", wall, cpu,
                cpu / wall, static_cast<unsigned long long>(frames), frames / wall);
  }

 private:
  struct Mark {
    double wall = 0, cpu = 0;
    uint64_t frames = 0;
  };
  void Note(Mark& mark) { mark = {WallSeconds(), CpuSeconds(), window_.frames_shown()}; }

  host::WindowDisplay& window_;
  bool started_ = false;
  Mark start_, end_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string width = argc > 1 ? argv[1] : "16";
  if (chdir(BANDSWEEP_SOURCE_DIR "/examples") != 0) return 2;
  host::AnsweringConsole console;
  // The look is the run's own setting, BANDSWEEP_LOOK.
  auto window = host::WindowDisplay::Open(console, kOwnPace, settings::RunSettings().look);
  if (!window) {
    std::fprintf(stderr, "paced_run: no window can be opened here\n");
    return 2;
  }
  PassTimer timer(*window);
  pc::Install(console, timer);
  posix::FolderFiles files;  // the examples
  pc::UseFiles(files);
  std::string name = "bandsweep";
  char* words[] = {name.data(), width.data(), nullptr};
  RunProgram(2, words);
  timer.Print();
  return 0;
}
