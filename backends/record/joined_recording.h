// A recording of several runs of the program, each on its own pair of pictures: a set's pictures
// each sweeping into the next, and there and back the last into the first (for a pair, the pair
// swapped). bandsweep-record and the page's recorder both record a set or a pair there and back
// by this, so their files are the same.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "backends/record/frame_sink.h"
#include "backends/record/recorder.h"
#include "backends/record/run_progress.h"

namespace record {

// Which pictures each run takes as its first and second, by their place in the list.
using Transition = std::pair<size_t, size_t>;

// count pictures in order: 0 to 1, 1 to 2, ...; there and back, then the last to the first (for
// a pair, the pair swapped), so a looping animation ends where it began.
std::vector<Transition> TransitionsOf(size_t count, bool there_and_back);

struct JoinedPictures {
  const std::vector<std::vector<uint8_t>>& pictures;  // the RAW pictures' bytes, in order
  bool there_and_back;
};

// Runs the program (argv its command line) once for each transition, each run reading its pair
// as pic1.raw and pic2.raw, and hands the runs' frames to sink as one recording, hold_ns between
// runs (see JoinedRuns). length: one run's, for the progress bar; progress may be null. False when
// a run never showed the graphics screen.
[[nodiscard]] bool RecordJoined(const JoinedPictures& joined, int64_t hold_ns, const Timing& timing,
                                const RunLength& length, FrameSink& sink, RunProgress* progress,
                                int argc, char** argv);

}  // namespace record
