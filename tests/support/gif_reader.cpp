/*
 * Decodes a whole GIF with giflib and replays its images on a single canvas as a viewer does. Each
 * image is painted with its transparent index skipped, the canvas is copied into a screen, and
 * then the image's disposal mode decides what the next image starts from. The canvas keeps both
 * the RGB and the colour index of each pixel. A looping extension on any image sets the loop
 * count, later ones overriding earlier. Failures to open, decode or find colours throw
 * std::runtime_error.
 */
#include "tests/support/gif_reader.h"

#include <gif_lib.h>

#include <cstring>
#include <stdexcept>

namespace testing_support {
namespace {

// Closes the giflib handle on every way out of ReadGif, including the throws after opening.
struct OpenGif {
  GifFileType* gif = nullptr;
  ~OpenGif() {
    if (gif != nullptr) DGifCloseFile(gif, nullptr);
  }
};

// The canvas a viewer keeps between images.
struct Canvas {
  int width, height;
  std::vector<uint8_t> rgb, index;

  // Row-major offset; the size_t casts keep large canvases from overflowing int.
  size_t At(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  }
  void Set(size_t at, int value, const GifColorType& colour) {
    index[at] = static_cast<uint8_t>(value);
    rgb[3 * at] = colour.Red;
    rgb[3 * at + 1] = colour.Green;
    rgb[3 * at + 2] = colour.Blue;
  }
};

// The count in the looping extension, if this image carries one.
void ReadLoop(const SavedImage& image, int& loop) {
  // Stops one short because the count is read from the block after the application block.
  for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
    const ExtensionBlock& block = image.ExtensionBlocks[e];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
      const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
      // The count is little-endian in the second and third bytes: bytes 1, 0x2C, 0x01 give 300.
      if (data.ByteCount >= 3) loop = data.Bytes[1] | (data.Bytes[2] << 8);
    }
  }
}

void Paint(const SavedImage& image, const ColorMapObject& colours, int transparent, Canvas& canvas,
           const std::string& path) {
  const GifImageDesc& desc = image.ImageDesc;
  for (int y = 0; y < desc.Height; ++y) {
    for (int x = 0; x < desc.Width; ++x) {
      const int value = image.RasterBits[y * desc.Width + x];
      const int cx = desc.Left + x, cy = desc.Top + y;
      // The transparent index keeps what is underneath; -1 for none matches no value, and pixels
      // past the right or bottom edge are clipped.
      if (value == transparent || cx >= canvas.width || cy >= canvas.height) continue;
      if (value >= colours.ColorCount) throw std::runtime_error(path + ": index out of table");
      canvas.Set(canvas.At(cx, cy), value, colours.Colors[value]);
    }
  }
}

// What the image leaves for the next one.
void Dispose(const GifImageDesc& desc, int mode, const Canvas& before, Canvas& canvas) {
  // Restores the canvas as it was before this image was painted.
  if (mode == DISPOSE_PREVIOUS) {
    canvas = before;
  } else if (mode == DISPOSE_BACKGROUND) {
    // Background disposal clears the image's rectangle to black with index 0, clipped to the
    // canvas.
    const GifColorType black{0, 0, 0};
    for (int y = desc.Top; y < desc.Top + desc.Height && y < canvas.height; ++y) {
      for (int x = desc.Left; x < desc.Left + desc.Width && x < canvas.width; ++x) {
        canvas.Set(canvas.At(x, y), 0, black);
      }
    }
  }
}

}  // namespace

GifMovie ReadGif(const std::string& path) {
  int error = 0;
  OpenGif file;
  file.gif = DGifOpenFileName(path.c_str(), &error);
  if (file.gif == nullptr) throw std::runtime_error(path + ": " + GifErrorString(error));
  GifFileType* gif = file.gif;
  if (DGifSlurp(gif) == GIF_ERROR) {
    throw std::runtime_error(path + ": " + GifErrorString(gif->Error));
  }

  GifMovie movie;
  movie.width = gif->SWidth;
  movie.height = gif->SHeight;
  if (gif->SColorMap != nullptr) {
    for (int k = 0; k < gif->SColorMap->ColorCount; ++k) {
      const GifColorType& c = gif->SColorMap->Colors[k];
      movie.global_colours.insert(movie.global_colours.end(), {c.Red, c.Green, c.Blue});
    }
  }
  const auto pixels = static_cast<size_t>(movie.width) * static_cast<size_t>(movie.height);
  Canvas canvas{movie.width, movie.height, std::vector<uint8_t>(pixels * 3),
                std::vector<uint8_t>(pixels)};
  for (int n = 0; n < gif->ImageCount; ++n) {
    const SavedImage& image = gif->SavedImages[n];
    ReadLoop(image, movie.loop);
    // Preset so that an image without a graphics control extension reads as having no transparent
    // index.
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, n, &control);
    const GifImageDesc& desc = image.ImageDesc;
    // A local colour table takes precedence over the global one.
    const ColorMapObject* colours = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (colours == nullptr) throw std::runtime_error(path + ": an image without colours");

    // The copy must be taken before painting so that DISPOSE_PREVIOUS can bring it back.
    const Canvas before = canvas;
    Paint(image, *colours, control.TransparentColor, canvas, path);
    // The screen shows the canvas after painting and before disposal, as it is on display during
    // the delay.
    movie.screens.push_back(
        {control.DelayTime, desc.ColorMap != nullptr, desc.Left, desc.Top, desc.Width, desc.Height,
         control.TransparentColor == NO_TRANSPARENT_COLOR ? -1 : control.TransparentColor,
         canvas.rgb, canvas.index});
    Dispose(desc, control.DisposalMode, before, canvas);
  }
  return movie;
}

}  // namespace testing_support
