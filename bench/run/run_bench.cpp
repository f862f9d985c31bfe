// The whole program, unpaced and headless, on the example pictures: how fast the emulated machine
// runs when nothing holds it back.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "backends/null/answering_console.h"
#include "backends/null/headless_display.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "posix/folder_files.h"
#include "transition/driver.h"
#include "transition/globals.h"
#include "transition/sweep.h"

namespace {

// Each benchmark iteration runs the whole program once, with the width as its only argument. The
// answering console and headless display are installed once, before the loop. Files come from the
// examples folder through FolderFiles, whose descriptor stays open until every iteration has
// finished.
void RunWithWidth(benchmark::State& state, const char* width) {
  host::AnsweringConsole console;
  host::HeadlessDisplay display;
  pc::Install(console, display);
  const int folder = open(BANDSWEEP_SOURCE_DIR "/examples", O_RDONLY | O_DIRECTORY);
  std::string program = "bandsweep", word = width;
  char* argv[] = {program.data(), word.data(), nullptr};
  posix::FolderFiles files(folder);
  pc::UseFiles(files);
  for (auto _ : state) {
    RunProgram(2, argv);
    // Reading one screen byte after each run keeps the run's writes to graphics memory from
    // counting as unused.
    benchmark::DoNotOptimize(pc::VGA[32000]);
  }
  close(folder);
}

void BM_WholeRunDefaultWidth(benchmark::State& state) { RunWithWidth(state, "16"); }
void BM_WholeRunWidth1(benchmark::State& state) { RunWithWidth(state, "1"); }

// One pass of the sweep on its own: 205,440 points.
void BM_OnePass(benchmark::State& state) {
  // BUF gets i truncated to 8 bits, so every band of 16 index values appears all over the picture.
  for (int i = 0; i < 64000; ++i) BUF[i] = static_cast<uint8_t>(i);
  RANGE = 16;
  for (auto _ : state) {
    for (int16_t size = 320; size >= 1; --size) Draw(size, 32);
    benchmark::DoNotOptimize(pc::VGA[32000]);
  }
  // A pass draws outlines of sizes 320 down to 1 with 4 × size points each: 4 × (320 × 321 / 2) =
  // 205,440.
  state.SetItemsProcessed(state.iterations() * 205440);
}

}  // namespace

BENCHMARK(BM_WholeRunDefaultWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRunWidth1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePass)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
