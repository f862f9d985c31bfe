// The graphics screen in a window: 320 x 200 colour indices shown as a VGA monitor shows them, at
// 4:3 (each pixel 1.2 times as tall as wide), letterboxed in a window of any size, and sharp (see
// SharpScaler). The picture is drawn into the window's own pixels, and a present sends the desktop
// only the rows that changed: nothing at all when nothing did.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "backends/window/crt_scaler.h"
#include "backends/window/sharp_scaler.h"
#include "machine/screen.h"
#include "settings/look.h"

namespace host {

// What the window shows, read back: its pixels (0xAARRGGBB, rows top to bottom) and where the
// picture lies among them.
struct ScreenCapture {
  int width = 0;
  int height = 0;
  SDL_Rect picture{};
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class ScreenWindow {
 public:
  // The largest window drawn to, 4:3 on an 8K display: what it costs to draw grows with its size,
  // and a larger one shows nothing more.
  static constexpr int kMaxWidth = 7680;
  static constexpr int kMaxHeight = 5760;

  // Opens the window, sized to fit about 80% of the desktop, or returns nothing when it cannot be
  // opened. SDL's video must be initialised. The look says how the screen is drawn.
  static std::unique_ptr<ScreenWindow> Open(const char* title,
                                            look::Look look = look::Look::kSharp);

  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;
  ~ScreenWindow();

  // Shows the screen: what changed since the last present is drawn and sent to the desktop. Its
  // colours are converted to the window's pixels again only when they changed.
  void Present(const vga::Screen& screen);

  // The desktop lost what the window showed (uncovered, resized): the next present sends it all.
  void Exposed() { exposed_ = true; }

  // Draws what Present would show and reads it back, without showing it.
  ScreenCapture Capture(const vga::Screen& screen);

  // Full screen, or back to the window as it was. Where no window manager would do it (an X
  // server alone), the window covers the display itself.
  void ToggleFullScreen();

  // The window has a new size: its pixels are new, to be drawn whole, even where SDL made them
  // again at the same address; and one beyond the largest drawn to is taken back to it.
  void Resized();

  SDL_Window* window() const { return window_; }
  // Presents that changed what the window shows.
  uint64_t frames_shown() const { return frames_shown_; }

 private:
  ScreenWindow(SDL_Window* window, look::Look look) : window_(window), look_(look) {}

  // Brings the window's pixels up to date; the window's surface while it has one. Appends the
  // rectangles that changed to sent_, or sets exposed_ when all of it did.
  SDL_Surface* Draw(const vga::Screen& screen);
  // A new surface (the first, or after a resize): black, with the whole picture still to draw.
  void Adopt(SDL_Surface* surface);

  SDL_Window* window_ = nullptr;
  look::Look look_;
  SDL_Surface* surface_ = nullptr;  // the window's, as last drawn into; SDL owns it
  void* surface_pixels_ = nullptr;
  int surface_width_ = 0, surface_height_ = 0;
  // Where the picture is drawn first when the window's pixels are not 8 bits a component.
  SDL_Surface* staging_ = nullptr;
  SDL_Rect picture_{};
  SharpScaler scaler_;
  CrtScaler crt_scaler_;
  SharpScaler::PixelColours pixel_colours_{};
  int64_t pixel_colours_version_ = -1;
  bool exposed_ = true;
  SDL_Rect windowed_{};            // where the window was before it covered the display
  bool covering_display_ = false;  // full screen of our own, without a window manager
  std::vector<SDL_Rect> sent_;
  uint64_t frames_shown_ = 0;
};

}  // namespace host
