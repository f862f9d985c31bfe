// Decoding what a terminal sends, read by read as the console reads it: a control sequence of any
// length costs time in proportion to its bytes (a megabyte took seconds when it was quadratic).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "backends/terminal/key_decoder.h"

namespace {

// The size of one read of the terminal's input.
constexpr size_t kReadBytes = 64;

void Decode(benchmark::State& state, const std::string& typed) {
  for (auto _ : state) {
    pc::KeyBuffer keys;
    host::TerminalKeyDecoder decoder;
    for (size_t at = 0; at < typed.size(); at += kReadBytes) {
      decoder.Feed(std::string_view(typed).substr(at, kReadBytes), keys);
    }
    benchmark::DoNotOptimize(keys.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * typed.size()));
}

// ESC [, then N digits, then A.
void BM_LongSequence(benchmark::State& state) {
  Decode(state, "\x1b[" + std::string(static_cast<size_t>(state.range(0)), '1') + "A");
}
BENCHMARK(BM_LongSequence)->Arg(1 << 20)->Arg(3 << 20);

// Cursor keys, one after the other.
void BM_CursorKeys(benchmark::State& state) {
  std::string typed;
  while (typed.size() < (1u << 20)) typed += "\x1b[1;5A";
  Decode(state, typed);
}
BENCHMARK(BM_CursorKeys);

}  // namespace

BENCHMARK_MAIN();
