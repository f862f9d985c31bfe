// The program as a WebAssembly module for the page: the page starts a run, hands it the keys
// typed, and reads the screen to draw it. One run per module instance: the page makes a fresh
// instance for every run, as a new process is made for every run on the PC.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "backends/browser/browser_console.h"
#include "backends/browser/browser_display.h"
#include "backends/browser/page.h"
#include "backends/browser/page_sink.h"
#include "backends/browser/screen_pixels.h"
#include "backends/null/answering_console.h"
#include "backends/record/held_start.h"
#include "backends/record/joined_recording.h"
#include "backends/record/recorder.h"
#include "machine/machine.h"
#include "machine/memory_files.h"
#include "machine/pc.h"
#include "machine/speaker.h"
#include "settings/speed.h"
#include "transition/driver.h"

#define BANDSWEEP_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

// Text from the page (words of the command line, key names) is written here before a call.
char scratch[1024];

// Where a blocked run's stack is kept while the page goes on.
alignas(16) uint8_t unwind_stack[16 * 1024];

host::BrowserConsole console;
std::unique_ptr<host::BrowserDisplay> display;

// The picture files the page hands over before a run (bandsweep_file), and the PC's view of them.
struct HeldFile {
  std::string name;
  std::vector<uint8_t> bytes;
};
std::deque<HeldFile> held_files;  // a deque: what the page was told of stays where it is
std::vector<pc::MemoryFile> memory_files;
std::unique_ptr<pc::MemoryFiles> files;

// The program reads the files the page handed over, and no others.
void UseHeldFiles() {
  memory_files.clear();
  for (const HeldFile& file : held_files) memory_files.push_back({file.name, file.bytes});
  files = std::make_unique<pc::MemoryFiles>(memory_files);
  pc::UseFiles(*files);
}

// The NUL-terminated strings at the start of the scratch buffer.
std::vector<std::string> ScratchStrings(int count) {
  std::vector<std::string> strings;
  const char* at = scratch;
  const char* const end = scratch + sizeof scratch;
  for (int k = 0; k < count && at < end; ++k) {
    std::string text(at, strnlen(at, static_cast<size_t>(end - at)));
    at += text.size() + 1;
    strings.push_back(std::move(text));
  }
  return strings;
}

}  // namespace

BANDSWEEP_EXPORT(bandsweep_scratch) char* Scratch() { return scratch; }
BANDSWEEP_EXPORT(bandsweep_scratch_size) int ScratchSize() { return sizeof scratch; }
BANDSWEEP_EXPORT(bandsweep_unwind_stack) uint8_t* UnwindStack() { return unwind_stack; }
BANDSWEEP_EXPORT(bandsweep_unwind_stack_size) int UnwindStackSize() { return sizeof unwind_stack; }

// A picture file for the run, named in the scratch buffer: returns where the page writes its size
// bytes. The program opens it by that name, as it opens a file in its folder natively.
BANDSWEEP_EXPORT(bandsweep_file) uint8_t* File(int size) {
  held_files.push_back({ScratchStrings(1)[0], std::vector<uint8_t>(static_cast<size_t>(size))});
  return held_files.back().bytes.data();
}

// Runs the program. The scratch buffer holds the speed setting (a number or "max"), then
// word_count words of the command line after the program's path. Returns when the program has
// ended; while it waits for a key or a frame, its stack is unwound to the page.
BANDSWEEP_EXPORT(bandsweep_run) void Run(int word_count) {
  static std::vector<std::string> words;
  static std::vector<char*> argv;
  if (!display) {
    words = ScratchStrings(word_count + 1);
    display = std::make_unique<host::BrowserDisplay>(settings::SpeedFromSetting(words[0].c_str()));
    words[0] = "bandsweep";
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pc::Install(console, *display);
    UseHeldFiles();
    page_run_state(static_cast<int>(host::RunState::kBanner));
  }
  RunProgram(static_cast<int>(words.size()), argv.data());
  page_run_state(static_cast<int>(host::RunState::kEnded));
}

// The speed setting in the scratch buffer, read as the native program reads BANDSWEEP_SPEED: the
// speed (0: unpaced), or -1 when it is not understood. bandsweep_speed_range says what is.
BANDSWEEP_EXPORT(bandsweep_parse_speed) double ParseSpeedSetting() {
  return settings::ParseSpeed(ScratchStrings(1)[0]).value_or(-1.0);
}
BANDSWEEP_EXPORT(bandsweep_speed_range) const char* SpeedRange() {
  return settings::kSpeedRangeText;
}

// Runs the program for a recording, at once and to its end, as bandsweep-record runs it: the
// recorder takes the screen at the moments every asks for (0 tick, 1 square, 2 pass) at fps
// frames a second and speed, the first picture held first_hold_seconds, and hands the frames to
// the page (PageSink). The scratch buffer holds word_count words of the command line. The
// options are checked before, by the recorder's rules in its module; duration_seconds, when not
// 0, sets the pace so the sweep lasts that long. Returns 0; 1 when the run never showed the
// graphics screen; 2 when the duration needs a pace beyond the speed range. A module instance
// makes one run.
//
// joined, when not 0, records the runs on pairs of the pictures handed over, in the order they
// were handed, as bandsweep-record records a set (--set) or a pair there and back: each picture
// into the next, there_and_back the last into the first, hold_seconds between runs.
BANDSWEEP_EXPORT(bandsweep_record_run)
int RecordRun(int word_count, int every, int fps, double speed, double first_hold_seconds,
              double duration_seconds, int joined, int there_and_back, double hold_seconds) {
  static std::vector<std::string> words;
  static std::vector<char*> argv;
  words = ScratchStrings(word_count);
  words.insert(words.begin(), "bandsweep");
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (duration_seconds > 0) {
    speed = record::SpeedForSeconds(
        record::LengthOfRun(RangeFromCommandLine(
            static_cast<int16_t>(std::min<size_t>(argv.size() - 1, 32767)), argv.data())),
        duration_seconds);
    if (!(speed >= settings::kMinSpeed && speed <= settings::kMaxSpeed)) return 2;
  }
  static host::PageSink sink;
  static host::AnsweringConsole answering;
  record::HeldStart held(sink, std::llround(first_hold_seconds * 1e9));
  const record::Timing timing{static_cast<record::Every>(every), fps, speed};
  if (joined != 0) {
    std::vector<std::vector<uint8_t>> pictures;
    for (const HeldFile& file : held_files) pictures.push_back(file.bytes);
    return record::RecordJoined({pictures, there_and_back != 0}, std::llround(hold_seconds * 1e9),
                                timing, record::RunLength{0, 0}, held, nullptr,
                                static_cast<int>(words.size()), argv.data())
               ? 0
               : 1;
  }
  // On the heap: it keeps whole screens, more than the module's 64 KB stack holds. No progress
  // bar: the page says how far the recording has come from the frames' times.
  const auto recorder =
      std::make_unique<record::Recorder>(timing, record::RunLength{0, 0}, held, nullptr);
  pc::Install(answering, *recorder);
  UseHeldFiles();
  RunProgram(static_cast<int>(words.size()), argv.data());
  return recorder->Finish() ? 0 : 1;
}

// A key pressed on the page: the scratch buffer holds its name and its code. modifiers: 1 Shift,
// 2 Ctrl, 4 Alt. Returns how many bytes it gave the keyboard buffer.
BANDSWEEP_EXPORT(bandsweep_key) int Key(int modifiers) {
  if (!display) return 0;
  const auto names = ScratchStrings(2);
  return display->KeyPressed(
      {names[0], names[1], {(modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0}});
}

namespace {
const vga::Screen& Screen() {
  static const vga::Screen black;
  return display ? display->Screen() : black;
}
}  // namespace

// The screen to draw: 320 x 200 RGBA pixels.
BANDSWEEP_EXPORT(bandsweep_screen_rgba) const uint8_t* ScreenRgba() {
  return host::ScreenRgba(Screen());
}

// The screen as the program left it, for the page's tests: its colour indices and its colour
// table (256 x red, green, blue, 6 bits each).
BANDSWEEP_EXPORT(bandsweep_graphics_memory) const uint8_t* GraphicsMemory() {
  return Screen().indices().data();
}
BANDSWEEP_EXPORT(bandsweep_colour_table) const vga::Rgb6* ColourTable() {
  return Screen().colours().data();
}

BANDSWEEP_EXPORT(bandsweep_screen_width) int ScreenWidth() { return vga::kWidth; }
BANDSWEEP_EXPORT(bandsweep_screen_height) int ScreenHeight() { return vga::kHeight; }

namespace {
std::vector<int16_t> bell_samples;
}

// The samples (mono, signed 16-bit) of count bells at this sample rate, as the window plays them.
BANDSWEEP_EXPORT(bandsweep_bell_samples) const int16_t* BellSamplesAt(int count, int sample_rate) {
  bell_samples = pc::BellSamples(count, sample_rate);
  return bell_samples.data();
}
BANDSWEEP_EXPORT(bandsweep_bell_samples_count) int BellSamplesCount() {
  return static_cast<int>(bell_samples.size());
}

// Emulated time since the run began, in seconds: for the page's tests of the pace.
BANDSWEEP_EXPORT(bandsweep_emulated_seconds) double EmulatedSeconds() {
  return static_cast<double>(pc::EmulatedNanoseconds()) / 1e9;
}
