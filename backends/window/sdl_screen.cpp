/*
 * Draws the 320 x 200 colour-index screen into a resizable SDL window. Upload converts the colour
 * table to ARGB, redoing it only when its version changes, and writes every pixel into a streaming
 * texture. Compose copies that texture, with nearest sampling, into a whole-pixel enlargement
 * where the renderer can target textures. It then scales that enlargement smoothly into the
 * letterbox rectangle. Present and Capture both run Upload and then Compose, and differ only in
 * showing the frame or reading it back.
 */
#include "backends/window/sdl_screen.h"

#include <algorithm>

#include "backends/window/sdl_library.h"

namespace pc {
namespace {

// The picture is 4:3 whatever the mode's pixel count: 320 x 200 pixels, each 1.2 times as tall as
// wide, fill the 4:3 screen of a VGA monitor.
constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;
// The share of the desktop the window takes at first.
constexpr double kDesktopShare = 0.8;

// Rounds up for positive a and b: CeilDiv(700, 320) is (700 + 319) / 320 = 3.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

SDL_Rect SdlScreen::PictureRect(int output_width, int output_height) {
  SDL_Rect rect{0, 0, output_width, output_height};
  // An output wider than 4:3 keeps its height and narrows; otherwise it keeps its width, both
  // rounded to nearest. For 1920 x 1080, 5760 > 4320, so w = 4321 / 3 = 1440, x = 240, y = 0.
  if (output_width * kAspectHeight > output_height * kAspectWidth) {
    rect.w = (output_height * kAspectWidth + kAspectHeight / 2) / kAspectHeight;
  } else {
    rect.h = (output_width * kAspectHeight + kAspectWidth / 2) / kAspectWidth;
  }
  rect.x = (output_width - rect.w) / 2;
  rect.y = (output_height - rect.h) / 2;
  return rect;
}

std::unique_ptr<SdlScreen> SdlScreen::Open(const char* title) {
  if (!LoadSdl()) return nullptr;
  // As large as fits in the share of the desktop, exactly 4:3.
  SDL_Rect desktop{0, 0, 1024, 768};
  // When the usable bounds cannot be had, the whole display's bounds are asked for instead.
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) SDL_GetDisplayBounds(0, &desktop);
  // One 4:3 step, at least 40. For a 1920 x 1040 desktop, min(384, 277.3) gives 277, a 1108 x 831
  // window.
  const int unit =
      std::max(40, static_cast<int>(std::min(desktop.w * kDesktopShare / kAspectWidth,
                                             desktop.h * kDesktopShare / kAspectHeight)));
  SDL_Window* window =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, unit * kAspectWidth,
                       unit * kAspectHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return nullptr;
  // Half the screen's width at 4:3: 160 x 120 for a 320-wide screen.
  SDL_SetWindowMinimumSize(window, vga::kWidth / 2, vga::kWidth / 2 * kAspectHeight / kAspectWidth);

  // Presents wait for the display's refresh where the driver can.
  SDL_Renderer* renderer = SDL_CreateRenderer(
      window, -1,
      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  // Any renderer will do when the preferred one fails; Enlargement later checks whether it can
  // render to textures.
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  SDL_Texture* screen = renderer == nullptr ? nullptr
                                            : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                                SDL_TEXTUREACCESS_STREAMING,
                                                                vga::kWidth, vga::kHeight);
  // Each failure releases what was made so far, in reverse order of making.
  if (screen == nullptr) {
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return nullptr;
  }
  // Nearest sampling keeps each VGA pixel a sharp block in the enlargement.
  SDL_SetTextureScaleMode(screen, SDL_ScaleModeNearest);
  return std::unique_ptr<SdlScreen>(new SdlScreen(window, renderer, screen));
}

SdlScreen::SdlScreen(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* screen)
    : window_(window), renderer_(renderer), screen_(screen) {}

SdlScreen::~SdlScreen() {
  // Textures go before the renderer that made them, and the window last.
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
  SDL_DestroyTexture(screen_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

// Null when the renderer cannot draw into textures; Compose then scales screen_ straight to the
// picture.
SDL_Texture* SdlScreen::Enlargement(const SDL_Rect& picture) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) != 0 ||
      (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0) {
    return nullptr;
  }
  // Whole pixels, at least as large as the picture, so the smooth scaling only ever shrinks and
  // blends at most one screen pixel at each edge of a VGA pixel.
  int width = vga::kWidth * std::max(1, CeilDiv(picture.w, vga::kWidth));
  // For a 1440 x 1080 picture, CeilDiv gives 5 and 6: a 1600 x 1200 texture.
  int height = vga::kHeight * std::max(1, CeilDiv(picture.h, vga::kHeight));
  if (info.max_texture_width > 0) width = std::min(width, info.max_texture_width);
  if (info.max_texture_height > 0) height = std::min(height, info.max_texture_height);
  // The texture is kept while its size stays the same, so only a resize remakes it.
  if (enlarged_ != nullptr && width == enlarged_width_ && height == enlarged_height_) {
    return enlarged_;
  }
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
  enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                width, height);
  // enlarged_ is left null, so the next frame tries again and this one shows screen_ directly.
  if (enlarged_ == nullptr) return nullptr;
  SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
  enlarged_width_ = width;
  enlarged_height_ = height;
  return enlarged_;
}

void SdlScreen::Upload(const uint8_t* memory, const vga::ColourTable& colours,
                       uint32_t colours_version) {
  // argb_version_ starts empty, so the first Upload always converts; each 6-bit component is
  // widened to 8 bits and packed as opaque 0xAARRGGBB.
  if (argb_version_ != colours_version) {
    for (size_t k = 0; k < colours.size(); ++k) {
      argb_[k] = 0xFF000000u | uint32_t{vga::Expand6To8(colours[k].r)} << 16 |
                 uint32_t{vga::Expand6To8(colours[k].g)} << 8 | vga::Expand6To8(colours[k].b);
    }
    argb_version_ = colours_version;
  }

  void* pixels = nullptr;
  int pitch = 0;
  // When the lock fails the texture keeps the last frame. Rows step by pitch, which may be more
  // than 320 * 4 bytes.
  if (SDL_LockTexture(screen_, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < vga::kHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      const uint8_t* indices = memory + y * vga::kWidth;
      for (int x = 0; x < vga::kWidth; ++x) row[x] = argb_[indices[x]];
    }
    SDL_UnlockTexture(screen_);
  }
}

void SdlScreen::Compose() {
  int width = 0;
  int height = 0;
  // The size in pixels, which can exceed the window's size on a high-DPI display.
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const SDL_Rect picture = PictureRect(width, height);
  SDL_Texture* shown = screen_;
  if (SDL_Texture* enlarged = Enlargement(picture)) {
    SDL_SetRenderTarget(renderer_, enlarged);
    SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
    // The target goes back to the window before the final copy, or the picture would be drawn into
    // the enlargement itself.
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = enlarged;
  }
  // Black fills the bars around the picture.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, shown, nullptr, &picture);
}

void SdlScreen::Present(const uint8_t* memory, const vga::ColourTable& colours,
                        uint32_t colours_version) {
  Upload(memory, colours, colours_version);
  Compose();
  SDL_RenderPresent(renderer_);
}

ScreenCapture SdlScreen::Capture(const uint8_t* memory, const vga::ColourTable& colours,
                                 uint32_t colours_version) {
  Upload(memory, colours, colours_version);
  Compose();
  ScreenCapture capture;
  SDL_GetRendererOutputSize(renderer_, &capture.width, &capture.height);
  capture.picture = PictureRect(capture.width, capture.height);
  capture.pixels.resize(static_cast<size_t>(capture.width) * capture.height);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, capture.pixels.data(),
                           capture.width * 4) != 0) {
    capture.pixels.clear();
  }
  return capture;
}

void SdlScreen::ToggleFullScreen() {
  // Full screen takes the desktop's size, and the cursor is hidden only while full screen.
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace pc
