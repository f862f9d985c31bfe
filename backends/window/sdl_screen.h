// The graphics screen in a window: 320 x 200 colour indices shown as a VGA monitor shows them, at
// 4:3 (each pixel 1.2 times as tall as wide), letterboxed in a window of any size, and sharp: the
// picture is enlarged by whole pixels without smoothing, and only that enlargement is scaled to
// the final size smoothly, so integer sizes show no blur and other sizes no uneven pixels.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "machine/vga.h"

namespace pc {

// What the window shows, read back: its pixels (0xAARRGGBB, rows top to bottom) and where the
// picture lies among them.
struct ScreenCapture {
  int width = 0;
  int height = 0;
  SDL_Rect picture{};
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class SdlScreen {
 public:
  // Opens the window, sized to fit about 80% of the desktop, or returns nothing when it cannot be
  // opened. SDL's video must be initialised.
  static std::unique_ptr<SdlScreen> Open(const char* title);

  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;
  ~SdlScreen();

  // Shows the graphics memory through the colour table: Upload, then draw and show it.
  void Present(const uint8_t* memory, const vga::ColourTable& colours, uint32_t colours_version);

  // Turns the graphics memory into colours for the graphics driver. The colour table is converted
  // again only when it has changed since the last time.
  void Upload(const uint8_t* memory, const vga::ColourTable& colours, uint32_t colours_version);

  // Draws what Present would show and reads it back, without showing it.
  ScreenCapture Capture(const uint8_t* memory, const vga::ColourTable& colours,
                        uint32_t colours_version);

  void ToggleFullScreen();

  SDL_Window* window() const { return window_; }

  // Where the 4:3 picture lies in an output of this size: as large as fits, centred.
  static SDL_Rect PictureRect(int output_width, int output_height);

 private:
  SdlScreen(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* screen);

  // Draws the uploaded picture, letterboxed, into the window's next frame.
  void Compose();
  // The whole-pixel enlargement for a picture of this size, made anew when the size changes.
  SDL_Texture* Enlargement(const SDL_Rect& picture);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_ = nullptr;    // 320 x 200, the colours of the pixels
  SDL_Texture* enlarged_ = nullptr;  // screen_ enlarged by whole pixels
  int enlarged_width_ = 0;
  int enlarged_height_ = 0;
  std::array<uint32_t, 256> argb_{};  // the colour table in the texture's format
  std::optional<uint32_t> argb_version_;
};

}  // namespace pc
