// cores/bandsweep-record.wasm: the recorder's whole run, the program run on the two pictures
// and its screens made into a GIF or a WebP, in memory (see bandsweep_cores.h).
#include <cmath>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "backends/null/answering_console.h"
#include "machine/machine.h"
#include "machine/memory_files.h"
#include "settings/speed.h"
#include "tools/record/frame_sink.h"
#include "tools/record/gif/gif_maker.h"
#include "tools/record/held_start.h"
#include "tools/record/options.h"
#include "tools/record/progress_bar.h"
#include "tools/record/recorder.h"
#include "tools/record/webp/webp_maker.h"
#include "tools/wasm/animation_options.h"
#include "tools/wasm/outputs.h"
#include "transition/driver.h"

#define BS_EXPORT(name) __attribute__((export_name(#name)))

namespace record {

// The page shows a run's progress itself: the recorder's bar on a terminal is not built here, and
// a run in memory is given none.
void ProgressBar::Show(double) {}
void ProgressBar::Done() {}

}  // namespace record

namespace {

// The screens a run shows, to the maker of a GIF or a WebP in memory.
template <typename Maker>
class MemorySink final : public record::FrameSink {
 public:
  explicit MemorySink(Maker& maker) : maker_(maker) {}
  void Add(const record::Frame& frame, int64_t time_ns) override { maker_.Add(frame, time_ns); }
  void Bells(int) override {}  // no sound
  void Finish() override { file_ = maker_.Finish(); }
  tools::Outcome<std::string>& file() { return file_; }

 private:
  Maker& maker_;
  tools::Outcome<std::string> file_ = tools::Failure{record::kNoScreen};
};

// The program's own command line: its name, then the words.
struct ProgramWords {
  explicit ProgramWords(const char* given) : words{"bandsweep"} {
    std::istringstream in(given == nullptr ? "" : given);
    for (std::string word; in >> word;) words.push_back(word);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words.size()); }
  std::vector<std::string> words;
  std::vector<char*> argv;
};

// What a run takes besides the maker: the pictures, the recorder's timing and first hold, and
// the program's words.
struct RunInputs {
  std::span<const pc::MemoryFile> files;
  record::Timing timing;
  double first_hold_s;
  const char* words;
};

// The program run on the pictures, its screens into the sink, as bandsweep-record runs it.
int32_t RunProgramInto(record::FrameSink& sink, const RunInputs& run) {
  record::HeldStart held(sink, std::llround(run.first_hold_s * 1e9));
  ProgramWords program(run.words);
  const record::RunLength length = record::LengthOfRun(RangeFromCommandLine(
      static_cast<int16_t>(std::min(program.argc(), 32767)), program.argv.data()));
  record::Recorder recorder(run.timing, length, held, nullptr);
  host::AnsweringConsole console;
  pc::ResetMachine();
  pc::Install(console, recorder);
  pc::MemoryFiles files(run.files);
  pc::UseFiles(files);
  RunProgram(program.argc(), program.argv.data());
  if (!recorder.Finish()) return cores::Fail(BS_REFUSED, record::kNoScreen);
  return BS_OK;
}

// The run made into a file by the maker (a GifMaker or a WebpMaker), kept for the caller.
template <typename Maker>
int32_t RecordWith(Maker& maker, const RunInputs& run) {
  MemorySink<Maker> sink(maker);
  if (const int32_t status = RunProgramInto(sink, run); status != BS_OK) return status;
  const tools::Outcome<std::string>& file = sink.file();
  if (!file.ok()) return cores::Fail(BS_FAILED, file.failure().message);
  cores::AddOutput(file.value());
  return BS_OK;
}

}  // namespace

extern "C" {

BS_EXPORT(bs_record)
int32_t bs_record(const uint8_t* pic1, uint32_t size1, const uint8_t* pic2, uint32_t size2,
                  uint32_t kind, uint32_t width, uint32_t height, uint32_t every, uint32_t fps,
                  double speed, double first_hold_seconds, double hold_seconds, uint32_t loop,
                  const char* words) {
  // The size, loop and hold as an animation of given screens takes them.
  const std::optional<record::Geometry> geometry =
      cores::CheckAnimation(kind, width, height, loop, hold_seconds);
  if (!geometry) return BS_REFUSED;
  if (every > 2) return cores::Fail(BS_REFUSED, "--every takes tick, square or pass");
  const uint32_t most_fps = kind == BS_GIF ? record::kMaxGifFps : record::kMaxWebpFps;
  if (fps == 0) fps = static_cast<uint32_t>(record::Timing{}.fps);
  if (fps > static_cast<uint32_t>(record::kMaxFps)) {
    return cores::Fail(BS_REFUSED, "--fps takes 1 to " + std::to_string(record::kMaxFps));
  }
  if (fps > most_fps) {
    return cores::Fail(BS_REFUSED,
                       kind == BS_GIF
                           ? "--fps above " + std::to_string(record::kMaxGifFps) +
                                 " cannot be shown by a GIF (viewers slow delays under 2 cs to "
                                 "10 cs)"
                           : "--fps above " + std::to_string(record::kMaxWebpFps) +
                                 " cannot be shown by a WebP (browsers slow frames under 11 ms "
                                 "to 100 ms)");
  }
  if (!(speed >= settings::kMinSpeed && speed <= settings::kMaxSpeed)) {
    return cores::Fail(BS_REFUSED, "--speed takes 0.01 to 1000");
  }
  if (!(first_hold_seconds >= 0 && first_hold_seconds <= 600)) {
    return cores::Fail(BS_REFUSED, "--first-hold takes 0 to 600 seconds");
  }
  if (pic1 == nullptr || pic2 == nullptr) return cores::Fail(BS_REFUSED, "no pictures");
  const pc::MemoryFile files[] = {{"pic1.raw", {pic1, size1}}, {"pic2.raw", {pic2, size2}}};
  const RunInputs run{files,
                      {static_cast<record::Every>(every), static_cast<int>(fps), speed},
                      first_hold_seconds,
                      words};
  // The hold in each format's own unit: hundredths of a second in a GIF, thousandths in a WebP.
  if (kind == BS_GIF) {
    record::GifMaker maker(*geometry, static_cast<int>(loop), std::llround(hold_seconds * 100));
    return RecordWith(maker, run);
  }
  record::WebpMaker maker(*geometry, static_cast<int>(loop), std::llround(hold_seconds * 1000));
  return RecordWith(maker, run);
}

}  // extern "C"
