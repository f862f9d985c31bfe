#include "tools/record/record_main.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "machine/back_end.h"
#include "machine/messages.h"
#include "tools/record/bell_counter.h"
#include "tools/record/folder_sink.h"
#include "tools/record/gif_sink.h"
#include "tools/record/held_start.h"
#include "tools/record/mp4_sink.h"
#include "tools/record/options.h"
#include "tools/record/output_file.h"
#include "tools/record/progress_bar.h"
#include "tools/record/recorder.h"
#include "tools/record/webp_sink.h"
#include "transition/driver.h"

namespace record {
namespace {

constexpr int kBadInput = 2;

// Closes the picture folder on every way out.
struct Folder {
  int fd = -1;
  ~Folder() {
    if (fd >= 0) close(fd);
  }
};

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void CheckWritableFolder(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) throw OutputError("no folder " + Describe(folder, errno));
  if (!S_ISDIR(st.st_mode)) throw OutputError("no folder " + Describe(folder, ENOTDIR));
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    throw OutputError("cannot write in " + Describe(folder, errno));
  }
}

// Digits for the frame numbers: four, or more if the run will make more frames than that.
int FrameDigits(const Timing& timing, const RunLength& length) {
  double frames = 0;
  switch (timing.every) {
    case Every::kTick:
      frames = std::ceil(static_cast<double>(length.emulated_ns) * timing.fps / timing.speed / 1e9);
      break;
    case Every::kSquare:
      frames = static_cast<double>(length.passes) * 320.0;
      break;
    case Every::kPass:
      frames = length.passes;
      break;
  }
  int digits = 4;
  for (double limit = 1e4; frames >= limit; limit *= 10) ++digits;
  return digits;
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  const OutputKind kind = KindOfOutput(options.output, IsFolder(options.output));
  CheckFitsOutput(options, kind);
  const Geometry geometry = GeometryFor(options, kind);
  const Timing timing = TimingFor(options, kind);

  Folder pictures;
  pictures.fd = open(options.picture_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (pictures.fd < 0) {
    throw UsageError("cannot read pictures from " + Describe(options.picture_folder, errno));
  }

  // The program's own command line: its name, then the words it was given.
  std::vector<std::string> words{"bandsweep"};
  words.insert(words.end(), options.words.begin(), options.words.end());
  std::vector<char*> program_argv;
  for (std::string& word : words) program_argv.push_back(word.data());
  program_argv.push_back(nullptr);
  const int program_argc = static_cast<int>(words.size());
  const RunLength length = LengthOfRun(RangeFromCommandLine(
      static_cast<int16_t>(program_argc > 32767 ? 32767 : program_argc), program_argv.data()));

  Timing sink_timing = timing;
  std::unique_ptr<FrameSink> sink;
  Mp4Sink* video = nullptr;  // told the bells after the run
  switch (kind) {
    case OutputKind::kGif:
      sink = std::make_unique<GifSink>(options.output, geometry, options.loop,
                                       std::llround(options.hold_s * 100));
      break;
    case OutputKind::kWebp:
      sink = std::make_unique<WebpSink>(options.output, geometry, options.loop,
                                        std::llround(options.hold_s * 1000));
      break;
    case OutputKind::kMp4:
      sink = std::make_unique<Mp4Sink>(options.output, geometry, timing.fps,
                                       std::llround(options.hold_s * 1e9));
      video = static_cast<Mp4Sink*>(sink.get());
      break;
    case OutputKind::kPng:
      CheckWritableFolder(FolderOf(options.output));
      sink_timing.every = Every::kPass;  // only the final screen is written
      sink = std::make_unique<FinalPngSink>(options.output, geometry);
      break;
    case OutputKind::kFolder:
      CheckWritableFolder(options.output);
      sink = std::make_unique<FolderSink>(options.output,
                                          options.format_given ? options.format : FrameFormat::kRaw,
                                          geometry, FrameDigits(timing, length));
      break;
    case OutputKind::kUnknown:
      break;  // refused above
  }
  // Animations rest on the first picture before the sweep; frames are for the program, and a
  // final picture has no time.
  const bool animation =
      kind == OutputKind::kGif || kind == OutputKind::kWebp || kind == OutputKind::kMp4;
  HeldStart held(*sink, animation ? std::llround(options.first_hold_s * 1e9) : 0);

  ProgressBar progress(STDERR_FILENO);
  Recorder recorder(sink_timing, held, &progress);
  BellCounter console;
  pc::Install(console, recorder);
  pc::SetFileFolder(pictures.fd, options.picture_folder);
  RunProgram(program_argc, program_argv.data());
  if (video != nullptr) video->SetBells(console.bells());
  recorder.Finish();
  return 0;
}

}  // namespace

int RecordMain(int argc, char** argv) {
  pc::SetMessageProgram("bandsweep-record");
  RemoveTemporaryFilesOnSignals();
  try {
    return Run(argc, argv);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "bandsweep-record: %s\n", error.what());
  } catch (const OutputError& error) {
    std::fprintf(stderr, "bandsweep-record: %s\n", error.what());
  }
  return kBadInput;
}

}  // namespace record
