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

#include "display/answering_console.h"
#include "display/platform.h"
#include "tools/common/output_folder.h"
#include "tools/common/tool_error.h"
#include "tools/record/folder_sink.h"
#include "tools/record/gif_sink.h"
#include "tools/record/options.h"
#include "tools/record/progress_bar.h"
#include "tools/record/recorder.h"
#include "transition/driver.h"

namespace record {
namespace {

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

  Folder pictures;
  pictures.fd = open(options.picture_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (pictures.fd < 0) {
    throw tools::SystemError(options.picture_folder, "cannot read pictures", errno);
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

  // The folder the output goes to, made when missing; a run that fails leaves no folder it made.
  tools::OutputFolder folder(kind == OutputKind::kFolder ? options.output
                                                         : tools::FolderOf(options.output));
  const Geometry geometry(options.scale, options.aspect);
  Timing timing = options.timing;
  std::unique_ptr<FrameSink> sink;
  switch (kind) {
    case OutputKind::kGif:
      sink = std::make_unique<GifSink>(options.output, geometry, options.loop,
                                       std::llround(options.hold_s * 100));
      break;
    case OutputKind::kPng:
      timing.every = Every::kPass;  // only the final screen is written
      sink = std::make_unique<FinalPngSink>(options.output, geometry);
      break;
    case OutputKind::kFolder:
      sink = std::make_unique<FolderSink>(options.output,
                                          options.format_given ? options.format : FrameFormat::kRaw,
                                          geometry, FrameDigits(timing, length));
      break;
  }

  ProgressBar progress(STDERR_FILENO);
  Recorder recorder(timing, length, *sink, &progress);
  pc::AnsweringConsole console;
  pc::Install(console, recorder);
  pc::SetFileFolder(pictures.fd);
  RunProgram(program_argc, program_argv.data());
  recorder.Finish();
  folder.Keep();
  return 0;
}

}  // namespace

int RecordMain(int argc, char** argv) {
  return tools::ReportFailures("bandsweep-record", [&] { return Run(argc, argv); });
}

}  // namespace record
