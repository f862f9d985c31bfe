#include "backends/terminal/terminal_display.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "backends/terminal/descriptor_console.h"
#include "backends/terminal/key_decoder.h"
#include "backends/terminal/probe.h"
#include "backends/terminal/terminal_state.h"
#include "backends/terminal/unix_console.h"
#include "settings/settings.h"

namespace host {
namespace {

// The alternate screen, no cursor, no wrapping at the right edge (a cell written in the last
// column must not scroll the screen).
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// Written on every way out, also from signal handlers, whatever was being sent at that moment:
// end any sixel image, any synchronized update and any colours, then the screen and cursor the
// user had.
constexpr char kLeave[] = "\x1b\\\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
// A frame is drawn as one update where the terminal supports it, so no half-drawn frame shows.
constexpr char kBeginUpdate[] = "\x1b[?2026h";
constexpr char kEndUpdate[] = "\x1b[?2026l";

// How long the terminal has to say what it can do, when asked at the start.
constexpr int kAskTimeoutMs = 300;

// Sixel frames are large: a terminal gets at most 20 a second. A slow terminal (a thin link)
// gets fewer still, so the run keeps its pace: after a frame that took long to send, the next
// one waits twice as long. The last frame always comes before a key wait.
constexpr std::chrono::milliseconds kSixelInterval{50};

// When the terminal does not tell its pixel size: a common cell.
constexpr int kDefaultCellWidthPx = 8, kDefaultCellHeightPx = 16;

}  // namespace

TerminalDisplay::TerminalDisplay(int tty_fd, Options options)
    : LiveDisplay(options.speed), tty_fd_(tty_fd), options_(std::move(options)) {
  if (options_.drawing == Drawing::kSixel) sixel_ = std::make_unique<SixelPainter>();
  TerminalWatchChanges();
}

TerminalDisplay::~TerminalDisplay() {
  if (graphics_shown()) ShowGraphics(false);
}

void TerminalDisplay::ShowGraphics(bool on) {
  if (on) {
    // The way back is known before the terminal is changed, so a signal in between finds it.
    TerminalSetUndoSequence(tty_fd_, kLeave);
    Send(kEnter);
    TerminalTakeChanges();  // whatever happened before is drawn over now
    Measure();
  } else {
    Send(kLeave);
    TerminalSetUndoSequence(tty_fd_, "");
    frame_held_ = false;
  }
}

void TerminalDisplay::Measure() {
  winsize size{};
  int cols = 80, rows = 24;
  if (ioctl(tty_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    cols = size.ws_col;
    rows = size.ws_row;
  }
  if (sixel_) {
    int cell_w = options_.cell_width_px, cell_h = options_.cell_height_px;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_col > 0 && size.ws_row > 0) {
      cell_w = size.ws_xpixel / size.ws_col;
      cell_h = size.ws_ypixel / size.ws_row;
    }
    if (cell_w <= 0 || cell_h <= 0) {
      cell_w = kDefaultCellWidthPx;
      cell_h = kDefaultCellHeightPx;
    }
    sixel_->Resize(cols, rows, cell_w, cell_h);
  } else {
    blocks_.Resize(cols, rows);
  }
}

// A new size, or a stop that gave the terminal back or let the shell write over the picture:
// take the screen again and draw all of it.
void TerminalDisplay::TakeChanges() {
  const int changes = TerminalTakeChanges();
  if (changes == 0 || !graphics_shown()) return;
  if (changes & kTerminalHandedBack) Send(kEnter);
  Measure();
}

void TerminalDisplay::Present(vga::ScreenSource& screen) { Draw(false, screen); }

void TerminalDisplay::Draw(bool now, vga::ScreenSource& screen) {
  TakeChanges();
  if (terminal_gone_) return;
  const auto clock_now = std::chrono::steady_clock::now();
  if (!now && clock_now - last_sent_ < next_gap_) {
    frame_held_ = true;
    return;
  }
  frame_held_ = false;
  frame_.clear();
  frame_ += kBeginUpdate;
  const size_t empty_size = frame_.size();
  const vga::Screen& shown = screen.Take();
  if (sixel_) {
    if (!sixel_->Paint(shown, frame_)) {
      // The encoder failed (out of memory): go on with cells.
      sixel_.reset();
      options_.drawing = Drawing::kBlocks;
      Measure();
      blocks_.Paint(shown, frame_);
    }
  } else {
    blocks_.Paint(shown, frame_);
  }
  if (frame_.size() == empty_size) return;
  frame_ += kEndUpdate;
  Send(frame_);
  const auto sent = std::chrono::steady_clock::now();
  next_gap_ = std::max<std::chrono::steady_clock::duration>(
      sixel_ ? kSixelInterval : std::chrono::milliseconds(0), 2 * (sent - clock_now));
  last_sent_ = clock_now;
}

void TerminalDisplay::Send(const std::string& bytes) {
  if (terminal_gone_) return;
  // A terminal that refuses output (hung up) gets nothing more; the run goes on.
  if (!TerminalWrite(tty_fd_, bytes.data(), bytes.size())) terminal_gone_ = true;
}

bool TerminalDisplay::WaitForKeys(pc::Console& console, pc::KeyBuffer& keys,
                                  vga::ScreenSource& screen) {
  if (!options_.early_keys.empty()) {
    keys.insert(keys.end(), options_.early_keys.begin(), options_.early_keys.end());
    options_.early_keys.clear();
    return true;
  }
  if (frame_held_) Draw(true, screen);
  for (;;) {
    const int key_fd = KeyFdOf(console);
    const int change_fd = TerminalChangeFd();
    if (key_fd < 0) return console.WaitKeys(keys, -1);  // the input has ended
    pollfd fds[2] = {{key_fd, POLLIN, 0}, {change_fd, POLLIN, 0}};
    const int ready = poll(fds, change_fd >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno != EINTR) return console.WaitKeys(keys, -1);
    if (ready > 0 && fds[1].revents != 0) {
      TakeChanges();
      if (graphics_shown()) Draw(true, screen);
    }
    if (ready > 0 && fds[0].revents != 0) {
      const bool more = console.WaitKeys(keys, 0);
      if (!keys.empty() || !more) return more || !keys.empty();
    }
  }
}

bool TerminalWanted(const UnixConsole& console) {
  const char* type = std::getenv("TERM");
  return console.TerminalFd() >= 0 && console.StdoutIsTerminal() && type != nullptr &&
         *type != '\0' && std::string_view(type) != "dumb";
}

std::unique_ptr<pc::Display> OpenTerminalDisplay(UnixConsole& console) {
  const int tty_fd = console.TerminalFd();
  if (tty_fd < 0) return nullptr;
  using Wanted = settings::Settings::TerminalDrawing;
  const Wanted wanted = settings::RunSettings().terminal_drawing;

  TerminalDisplay::Options options;
  options.speed = settings::RunSettings().speed;
  options.drawing = wanted == Wanted::kSixel ? TerminalDisplay::Drawing::kSixel
                                             : TerminalDisplay::Drawing::kBlocks;
  // Only a terminal that is also the keyboard can be asked: its answer comes in with the keys.
  if (wanted != Wanted::kBlocks && console.KeysFromTerminal()) {
    TerminalAnswers answers = AskTerminal(tty_fd, console.KeyFd(), kAskTimeoutMs);
    if (wanted == Wanted::kAuto && answers.sixel) {
      options.drawing = TerminalDisplay::Drawing::kSixel;
    }
    winsize size{};
    if (answers.width_px > 0 && answers.height_px > 0 && ioctl(tty_fd, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0 && size.ws_row > 0) {
      options.cell_width_px = answers.width_px / size.ws_col;
      options.cell_height_px = answers.height_px / size.ws_row;
    }
    // Keys typed meanwhile become the PC's codes, as the console makes them of every key.
    pc::KeyBuffer typed;
    TerminalKeyDecoder decoder;
    decoder.Feed(answers.keys, typed);
    decoder.Flush(typed);
    options.early_keys.assign(typed.begin(), typed.end());
    // An answer that did not come in time may still come: whenever it does, it is no key.
    if (!answers.answered) console.ExpectAnswer(answers.pending);
  }
  return std::make_unique<TerminalDisplay>(tty_fd, std::move(options));
}

}  // namespace host
