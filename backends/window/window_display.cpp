#include "backends/window/window_display.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "backends/terminal/descriptor_console.h"
#include "backends/window/open_window.h"
#include "backends/window/quiet_stderr.h"
#include "backends/window/sdl_library.h"
#include "backends/window/window_keys.h"
#include "backends/window/x_window_lost.h"
#include "settings/settings.h"

namespace host {
namespace {

constexpr char kTitle[] = "bandsweep";

// SDL falls back on video drivers that show nothing (offscreen, dummy): a window there is no
// window, unless such a driver was asked for by name.
bool ShowsWindows(const char* driver) {
  if (driver == nullptr) return false;
  const std::string_view name = driver;
  if (name != "offscreen" && name != "dummy") return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked != nullptr && name == asked;
}

}  // namespace

std::unique_ptr<pc::Display> OpenWindowDisplay(pc::Console& console) {
  const settings::Settings& run = settings::RunSettings();
  return WindowDisplay::Open(console, run.speed, run.look);
}

std::unique_ptr<WindowDisplay> WindowDisplay::Open(pc::Console& console, double speed,
                                                   look::Look look) {
  if (!LoadSdl()) return nullptr;
  // The terminal's signal handlers stay in charge: Ctrl-C is a key, and a fatal signal restores
  // the terminal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, kTitle);
  // A window among others: the desktop's compositor stays on.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SDL stays initialised, and its graphics driver loaded, until the process ends: shutting them
  // down gains nothing at the end of a run, and the desktop's libraries, unloaded, would leave
  // what they never free to the leak checker as allocations of unknown origin.
  {
    QuietStderr quiet;  // the drivers SDL tries before it finds one may complain
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  }
  if (!ShowsWindows(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_LoadLibrary(nullptr);
  return std::unique_ptr<WindowDisplay>(new WindowDisplay(console, speed, look));
}

WindowDisplay::WindowDisplay(pc::Console& console, double speed, look::Look look)
    : LiveDisplay(speed), console_(console), look_(look) {}

WindowDisplay::~WindowDisplay() { StopEndingRunWhenWindowLost(); }

void WindowDisplay::ShowGraphics(bool on) {
  StopEndingRunWhenWindowLost();
  if (!on) {
    screen_.reset();
    return;
  }
  screen_ = ScreenWindow::Open(kTitle, look_);
  if (screen_) {
    SDL_StartTextInput();
    EndRunWhenWindowLost(screen_->window(), [this] { EndWithoutWindow(); });
  }
  // The mouse means nothing to the program: its moves must not wake a key wait.
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
}

void WindowDisplay::Show() {
  if (screen_ && source_ != nullptr) screen_->Present(source_->Take());
}

void WindowDisplay::Present(vga::ScreenSource& screen) {
  source_ = &screen;
  // Presents come at every refresh while the program runs: the moment to take the window's
  // events, so keys are buffered and a close is noticed at once.
  PumpEvents();
  Show();
}

std::optional<ScreenCapture> WindowDisplay::Capture() {
  if (!screen_ || source_ == nullptr) return std::nullopt;
  return screen_->Capture(source_->Take());
}

void WindowDisplay::Bells(int count, bool heard) {
  if (heard) bell_.Ring(count);
}

void WindowDisplay::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) HandleEvent(event);
}

void WindowDisplay::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      EndNow();
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) EndNow();
      // While the program waits nothing else draws: a window uncovered or resized is drawn here.
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && screen_) {
        screen_->Resized();
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        if (screen_) screen_->Exposed();
        Show();
      }
      break;
    case SDL_KEYDOWN:
      chord_ = IsChord(event.key.keysym);
      if (IsFullScreenToggle(event.key.keysym)) {
        if (event.key.repeat == 0 && screen_) screen_->ToggleFullScreen();
      } else {
        AppendWindowKey(event.key.keysym, typed_);
      }
      break;
    case SDL_TEXTINPUT:
      // Alt or Ctrl with a key gave its code at the key press; text it brings is no key.
      if (!chord_) AppendWindowText(event.text.text, typed_);
      chord_ = false;
      break;
    default:
      break;
  }
}

bool WindowDisplay::WaitForKeys(pc::Console& console, pc::KeyBuffer& keys,
                                vga::ScreenSource& screen) {
  source_ = &screen;
  if (!screen_) return console.WaitKeys(keys, -1);  // no window: the terminal's keys alone
  for (;;) {
    PumpEvents();
    keys.insert(keys.end(), typed_.begin(), typed_.end());
    typed_.clear();
    // The terminal's keys, without waiting. When its input has ended the wait ends too, as it
    // does without the window.
    if (!console.WaitKeys(keys, 0)) return !keys.empty();
    if (!keys.empty()) return true;

    // Sleep until the window has an event or the terminal has input.
    const int fd = KeyFdOf(console);
    if (fd >= 0) input_watch_.Start(fd);
    SDL_Event event;
    const bool got = SDL_WaitEvent(&event) == 1;
    if (fd >= 0) input_watch_.Stop();
    if (got) HandleEvent(event);
  }
}

namespace {
// Where an abandoned window's screen stays held. Volatile, so the compiler cannot drop a store that
// nothing reads and leave the leak checker with an unreachable block.
ScreenWindow* volatile g_abandoned_window = nullptr;
}  // namespace

void WindowDisplay::EndWithoutWindow() {
  // The window cannot be closed: its connection is gone, or it is. It stays where the leak
  // checker sees it held.
  g_abandoned_window = screen_.release();
  console_.TextModeSet();
  std::fflush(stdout);
  std::exit(0);
}

void WindowDisplay::EndNow() {
  // As after the program's last step: the window goes, the text screen comes back cleared, and
  // the terminal is restored as the process exits.
  StopEndingRunWhenWindowLost();
  screen_.reset();
  console_.TextModeSet();
  std::fflush(stdout);
  std::exit(0);
}

}  // namespace host

// For the leak checker of sanitizer builds: what the desktop's libraries keep to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
