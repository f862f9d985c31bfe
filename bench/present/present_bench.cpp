// Presenting one frame in the window: what each of the ~70 presents a second costs the run. Needs
// a desktop (or Xvfb); the goal is well under a millisecond of processor time per frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "backends/window/screen_window.h"
#include "machine/vga.h"

namespace {

class Window {
 public:
  Window() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
      screen_ = host::ScreenWindow::Open("bandsweep bench");
  }
  ~Window() {
    screen_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  host::ScreenWindow* screen() { return screen_.get(); }

 private:
  std::unique_ptr<host::ScreenWindow> screen_;
};

void FillScreen() {
  for (int i = 0; i < vga::kScreenBytes; ++i)
    vga::memory[i] = static_cast<uint8_t>(i * 7 + i / 320);
}

// The window with a test picture in graphics memory; nullptr, the benchmark skipped, where no
// window opens.
host::ScreenWindow* FilledScreen(benchmark::State& state, Window& window) {
  if (window.screen() == nullptr) {
    state.SkipWithError("no window can be opened here");
    return nullptr;
  }
  FillScreen();
  return window.screen();
}

// A frame of the passes at a small square: a few rows changed, the colour table did not.
void BM_PresentFrame(benchmark::State& state) {
  Window window;
  host::ScreenWindow* screen = FilledScreen(state, window);
  if (screen == nullptr) return;
  for (auto _ : state) {
    ++vga::memory[32000];
    screen->Present(vga::AdapterScreen().Take());
  }
}

// The most a frame of the passes can cost: every row changed (a large square's sides span them).
void BM_PresentFrameAllRowsChanged(benchmark::State& state) {
  Window window;
  host::ScreenWindow* screen = FilledScreen(state, window);
  if (screen == nullptr) return;
  for (auto _ : state) {
    for (int y = 0; y < vga::kHeight; ++y) ++vga::memory[y * vga::kWidth + y];
    screen->Present(vga::AdapterScreen().Take());
  }
}

// A present with nothing changed, as during a key wait: nothing is drawn or sent.
void BM_PresentUnchanged(benchmark::State& state) {
  Window window;
  host::ScreenWindow* screen = FilledScreen(state, window);
  if (screen == nullptr) return;
  for (auto _ : state) screen->Present(vga::AdapterScreen().Take());
}

// A frame after the colour table changed: the colours are converted again and all is drawn.
void BM_PresentFrameNewColours(benchmark::State& state) {
  Window window;
  host::ScreenWindow* screen = FilledScreen(state, window);
  if (screen == nullptr) return;
  uint8_t level = 0;
  for (auto _ : state) {
    vga::OutPort(vga::kDacWriteIndexPort, 0);
    for (int component = 0; component < 3; ++component) {
      vga::OutPort(vga::kDacDataPort, ++level & 63);
    }
    screen->Present(vga::AdapterScreen().Take());
  }
}

}  // namespace

// Processor time of the whole process, so work the graphics driver does in threads of its own
// counts as well.
BENCHMARK(BM_PresentFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFrameAllRowsChanged)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentUnchanged)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFrameNewColours)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
