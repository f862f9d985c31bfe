/*
 * Runs the program once per picture pair, each run through a fresh Recorder into one JoinedRuns
 * that joins their frames on one timeline, with the pair served as in-memory files.
 */
#include "backends/record/joined_recording.h"

#include <memory>

#include "backends/null/answering_console.h"
#include "backends/record/joined_runs.h"
#include "machine/machine.h"
#include "machine/memory_files.h"
#include "transition/driver.h"

namespace record {

std::vector<Transition> TransitionsOf(size_t count, bool there_and_back) {
  std::vector<Transition> transitions;
  for (size_t k = 0; k + 1 < count; ++k) transitions.emplace_back(k, k + 1);
  // For count 3: (0,1), (1,2), then (2,0); for a pair, (0,1) then (1,0). Fewer than two pictures
  // give no transition.
  if (there_and_back && count >= 2) transitions.emplace_back(count - 1, 0);
  return transitions;
}

bool RecordJoined(const JoinedPictures& joined, int64_t hold_ns, const Timing& timing,
                  const RunLength& length, FrameSink& sink, RunProgress* progress, int argc,
                  char** argv) {
  const std::vector<Transition> transitions =
      TransitionsOf(joined.pictures.size(), joined.there_and_back);
  JoinedRuns runs(sink, hold_ns);
  for (size_t k = 0; k < transitions.size(); ++k) {
    const auto [from, to] = transitions[k];
    const pc::MemoryFile files[] = {{"pic1.raw", joined.pictures[from]},
                                    {"pic2.raw", joined.pictures[to]}};
    // Before the run's first frame, so its frames come after the previous run's last frame and the
    // hold.
    runs.NextRun();
    // On the heap: it keeps whole screens, more than the page's module has stack for.
    const auto recorder = std::make_unique<Recorder>(timing, length, runs, progress);
    recorder->SharesProgress(static_cast<int>(k), static_cast<int>(transitions.size()));
    host::AnsweringConsole console;
    pc::Install(console, *recorder);
    pc::MemoryFiles held_files(files);
    pc::UseFiles(held_files);
    RunProgram(argc, argv);
    // A failed run returns at once, so FinishAll is never reached and the sink is left unfinished.
    if (!recorder->Finish()) return false;
  }
  runs.FinishAll();
  return true;
}

}  // namespace record
