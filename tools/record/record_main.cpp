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

#include "backends/null/answering_console.h"
#include "backends/record/held_start.h"
#include "backends/record/joined_recording.h"
#include "backends/record/recorder.h"
#include "backends/record/screen_schedule.h"
#include "bandsweep_version.h"
#include "machine/machine.h"
#include "machine/messages.h"
#include "posix/folder_files.h"
#include "tools/common/input_files.h"
#include "tools/common/output_folder.h"
#include "tools/common/tool_error.h"
#include "tools/record/animation_sink.h"
#include "tools/record/frames/folder_sink.h"
#include "tools/record/gif/gif_maker.h"
#include "tools/record/mp4/mp4_sink.h"
#include "tools/record/options.h"
#include "tools/record/picture_set.h"
#include "tools/record/progress_bar.h"
#include "tools/record/webp/webp_maker.h"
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

// The program's own command line: its name, then the words it was given.
struct ProgramWords {
  explicit ProgramWords(const std::vector<std::string>& given) : words{"bandsweep"} {
    words.insert(words.end(), given.begin(), given.end());
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words.size()); }
  // How long its passes take, from the band width the words give.
  RunLength Length() {
    return LengthOfRun(
        RangeFromCommandLine(static_cast<int16_t>(argc() > 32767 ? 32767 : argc()), argv.data()));
  }

  std::vector<std::string> words;
  std::vector<char*> argv;
};

// A picture of a set, read whole: the runs take their pair from these in turn.
std::vector<uint8_t> ReadPicture(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw tools::SystemError(path, "cannot read", errno);
  Folder closes{fd};  // closed on every way out, as a folder is
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    throw tools::FileError(path, "is not a regular file: a set holds RAW pictures");
  }
  std::vector<uint8_t> bytes;
  uint8_t piece[65536];
  for (;;) {
    const ssize_t got = read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw tools::SystemError(path, "cannot read", errno);
    if (got == 0) break;
    bytes.insert(bytes.end(), piece, piece + got);
  }
  return bytes;
}

// out: the output as the user named it and as resolved.
std::unique_ptr<FrameSink> MakeSink(const Options& options, const tools::OutputName& out,
                                    OutputKind kind, const Geometry& geometry, const Timing& timing,
                                    const RunLength& length) {
  switch (kind) {
    case OutputKind::kGif:
      return std::make_unique<AnimationSink<GifMaker>>(out, geometry, options.loop,
                                                       std::llround(options.hold_s * 100));
    case OutputKind::kWebp:
      return std::make_unique<AnimationSink<WebpMaker>>(out, geometry, options.loop,
                                                        std::llround(options.hold_s * 1000));
    case OutputKind::kMp4:
      return std::make_unique<Mp4Sink>(out, geometry, timing.fps,
                                       std::llround(options.hold_s * 1e9), LookFor(options, kind));
    case OutputKind::kPng:
      return std::make_unique<FinalPngSink>(out, geometry, LookFor(options, kind));
    case OutputKind::kFolder:
      return std::make_unique<FolderSink>(
          out, options.format_given ? options.format : FrameFormat::kRaw, geometry,
          FrameDigits(timing, length), LookFor(options, kind));
    case OutputKind::kUnknown:
      break;
  }
  throw tools::ToolError("no way to write " + tools::Quoted(options.output));  // refused before
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs("bandsweep-record " BANDSWEEP_VERSION "\n", stdout);
    return 0;
  }

  const OutputKind kind = KindOfOutput(options.output, IsFolder(options.output));
  CheckFitsOutput(options, kind);
  if (const auto note = LookNote(options, kind)) pc::Message(*note);
  const Geometry geometry = GeometryFor(options, kind);
  Timing timing = TimingFor(options, kind);

  // A set, or a pair there and back: the program runs once for each transition, each on its own
  // pair of pictures, read first.
  const bool joined = options.set || options.there_and_back;
  const std::vector<std::string> names = options.set
                                             ? SetPictures(options.picture_folder)
                                             : std::vector<std::string>{"pic1.raw", "pic2.raw"};
  const size_t runs = TransitionsOf(names.size(), options.there_and_back).size();

  Folder pictures;
  pictures.fd = open(options.picture_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (pictures.fd < 0) {
    throw tools::SystemError(options.picture_folder, "cannot read pictures", errno);
  }
  ProgramWords program(options.words);
  const RunLength length = program.Length();
  if (options.duration_s != 0) timing.speed = SpeedForDuration(options.duration_s, length);
  // The pictures are read by these names, and no output may replace one of them.
  const std::string picture_prefix = options.picture_folder + "/";
  for (const std::string& name : names) tools::NoteInput(picture_prefix + name);
  if (kind != OutputKind::kFolder) tools::RefuseIfInput(options.output);
  std::vector<std::vector<uint8_t>> picture_bytes;
  if (joined) {
    for (const std::string& name : names)
      picture_bytes.push_back(ReadPicture(picture_prefix + name));
  }
  const RunLength all_runs{length.passes * static_cast<int>(runs), length.emulated_ns * runs};

  // The folder the output goes to, made when missing; a run that fails leaves no folder it made.
  const bool frames = kind == OutputKind::kFolder;
  tools::OutputFolder folder(frames ? options.output : tools::FolderOf(options.output));
  const tools::OutputName out(
      options.output, frames ? folder.path() : folder.PathOf(tools::BaseName(options.output)));
  const std::unique_ptr<FrameSink> sink =
      MakeSink(options, out, kind, geometry, timing, joined ? all_runs : length);
  // Animations rest on the first picture before the sweep; frames are for the program, and a
  // final picture has no time.
  const bool animation =
      kind == OutputKind::kGif || kind == OutputKind::kWebp || kind == OutputKind::kMp4;
  HeldStart held(*sink, animation ? std::llround(options.first_hold_s * 1e9) : 0);
  Timing sink_timing = timing;
  if (kind == OutputKind::kPng) sink_timing.every = Every::kPass;  // only the final screen counts

  ProgressBar progress(STDERR_FILENO);
  if (!joined) {
    Recorder recorder(sink_timing, length, held, &progress);
    host::AnsweringConsole console;
    pc::Install(console, recorder);
    posix::FolderFiles files(pictures.fd, options.picture_folder);
    pc::UseFiles(files);
    RunProgram(program.argc(), program.argv.data());
    if (!recorder.Finish()) throw tools::ToolError(kNoScreen);
    folder.Keep();
    return 0;
  }

  if (!RecordJoined({picture_bytes, options.there_and_back},
                    animation ? std::llround(options.hold_s * 1e9) : 0, sink_timing, length, held,
                    &progress, program.argc(), program.argv.data())) {
    throw tools::ToolError(kNoScreen);
  }
  folder.Keep();
  return 0;
}

}  // namespace

int RecordMain(int argc, char** argv) {
  pc::SetMessageProgram("bandsweep-record");
  return tools::ReportFailures("bandsweep-record", [&] { return Run(argc, argv); });
}

}  // namespace record
