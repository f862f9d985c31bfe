#include "backends/window/screen_window.h"

#include <algorithm>

#include "backends/window/bare_x.h"
#include "backends/window/sdl_library.h"
#include "machine/monitor.h"

namespace host {
namespace {

// The share of the desktop the window takes at first.
constexpr double kDesktopShare = 0.8;

// Whether the scaler can draw straight into pixels of this format: 32 bits, each component 8 bits
// on a byte of its own, as it blends them.
bool BytePerComponent(const SDL_PixelFormat& format) {
  return format.BytesPerPixel == 4 && format.Rloss == 0 && format.Gloss == 0 && format.Bloss == 0 &&
         format.Rshift % 8 == 0 && format.Gshift % 8 == 0 && format.Bshift % 8 == 0;
}

// Where the components of the format's 32-bit pixels go, for the CRT look.
look::PixelLayout LayoutOf(const SDL_PixelFormat& format) {
  return {.red_shift = format.Rshift,
          .green_shift = format.Gshift,
          .blue_shift = format.Bshift,
          .fixed_bits = format.Amask};
}

}  // namespace

std::unique_ptr<ScreenWindow> ScreenWindow::Open(const char* title, look::Look look) {
  if (!LoadSdl()) return nullptr;
  // The window's pixels go to the desktop as they are (through shared memory under X11), and only
  // the rows drawn: not through a 3D driver that would draw the whole window again each time, in
  // software where there is no graphics card.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // As large as fits in the share of the desktop, exactly 4:3.
  SDL_Rect desktop{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) SDL_GetDisplayBounds(0, &desktop);
  const int unit =
      std::max(40, static_cast<int>(std::min(desktop.w * kDesktopShare / vga::kAspectWidth,
                                             desktop.h * kDesktopShare / vga::kAspectHeight)));
  SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        unit * vga::kAspectWidth, unit * vga::kAspectHeight,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return nullptr;
  SDL_SetWindowMinimumSize(window, vga::kWidth / 2,
                           vga::kWidth / 2 * vga::kAspectHeight / vga::kAspectWidth);
  SDL_SetWindowMaximumSize(window, kMaxWidth, kMaxHeight);
  if (SDL_GetWindowSurface(window) == nullptr) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::unique_ptr<ScreenWindow>(new ScreenWindow(window, look));
}

ScreenWindow::~ScreenWindow() {
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  SDL_DestroyWindow(window_);
}

void ScreenWindow::Adopt(SDL_Surface* surface) {
  surface_ = surface;
  surface_pixels_ = surface->pixels;
  surface_width_ = surface->w;
  surface_height_ = surface->h;
  const vga::Box box = vga::PictureBox(surface->w, surface->h);
  picture_ = {box.x, box.y, box.width, box.height};
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  if (!BytePerComponent(*surface->format)) {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, picture_.w), std::max(1, picture_.h),
                                              32, SDL_PIXELFORMAT_ARGB8888);
  }
  if (look_ == look::Look::kCrt) {
    crt_scaler_.Resize(picture_.w, picture_.h,
                       LayoutOf(staging_ != nullptr ? *staging_->format : *surface->format));
  } else {
    scaler_.Resize(picture_.w, picture_.h);
  }
  pixel_colours_version_ = -1;  // the colours must be made again, in this surface's format
  exposed_ = true;
}

SDL_Surface* ScreenWindow::Draw(const vga::Screen& screen) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return nullptr;
  if (surface != surface_ || surface->pixels != surface_pixels_ || surface->w != surface_width_ ||
      surface->h != surface_height_) {
    Adopt(surface);
  }
  if (picture_.w <= 0 || picture_.h <= 0) return surface;
  SDL_Surface* target = staging_ != nullptr ? staging_ : surface;
  const vga::Palette& palette = screen.palette();
  if (pixel_colours_version_ != screen.colours_version()) {
    for (size_t k = 0; k < pixel_colours_.size(); ++k) {
      pixel_colours_[k] =
          SDL_MapRGB(target->format, palette[3 * k], palette[3 * k + 1], palette[3 * k + 2]);
    }
    pixel_colours_version_ = screen.colours_version();
  }

  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return nullptr;
  auto* origin = static_cast<uint8_t*>(target->pixels);
  if (target == surface) origin += picture_.y * surface->pitch + picture_.x * 4;
  auto* pixels = reinterpret_cast<uint32_t*>(origin);
  const auto pitch = static_cast<size_t>(target->pitch / 4);
  const auto& runs = look_ == look::Look::kCrt
                         ? crt_scaler_.Update(screen.indices().data(), palette, pixels, pitch)
                         : scaler_.Update(screen.indices().data(), pixel_colours_, pixels, pitch);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);

  for (const auto& run : runs) {
    SDL_Rect rect{picture_.x, picture_.y + run.first, picture_.w, run.count};
    if (staging_ != nullptr) {
      SDL_Rect from{0, run.first, picture_.w, run.count};
      SDL_Rect to = rect;
      SDL_BlitSurface(staging_, &from, surface, &to);
    }
    sent_.push_back(rect);
  }
  return surface;
}

void ScreenWindow::Present(const vga::Screen& screen) {
  sent_.clear();
  if (Draw(screen) == nullptr) return;
  if (exposed_) {
    if (SDL_UpdateWindowSurface(window_) == 0) exposed_ = false;
  } else if (!sent_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size()));
  } else {
    return;  // nothing changed: nothing to send
  }
  ++frames_shown_;
}

ScreenCapture ScreenWindow::Capture(const vga::Screen& screen) {
  ScreenCapture capture;
  sent_.clear();
  SDL_Surface* surface = Draw(screen);
  exposed_ = true;  // what was drawn here has not been sent
  if (surface == nullptr) return capture;
  capture.width = surface->w;
  capture.height = surface->h;
  capture.picture = picture_;
  capture.pixels.resize(static_cast<size_t>(capture.width) * capture.height);
  if (SDL_ConvertPixels(capture.width, capture.height, surface->format->format, surface->pixels,
                        surface->pitch, SDL_PIXELFORMAT_ARGB8888, capture.pixels.data(),
                        capture.width * 4) != 0) {
    capture.pixels.clear();
  }
  return capture;
}

void ScreenWindow::ToggleFullScreen() {
  if (covering_display_) {
    covering_display_ = false;
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_ShowCursor(SDL_ENABLE);
    return;
  }
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  // Full screen is the window manager's to give: an X server alone leaves the window as it is,
  // while SDL takes it to be as large as the display. Move and size it instead.
  SDL_Rect display{};
  if (!full && OnXWithoutWindowManager(window_) &&
      SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    covering_display_ = true;
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

void ScreenWindow::Resized() {
  surface_ = nullptr;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width > kMaxWidth || height > kMaxHeight) {
    SDL_SetWindowSize(window_, std::min(width, kMaxWidth), std::min(height, kMaxHeight));
  }
}

}  // namespace host
