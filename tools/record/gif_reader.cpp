/*
 * Reads a whole GIF with giflib and replays its images onto a canvas the size of the logical
 * screen. After each image it records the full RGB and index screens, with the image's delay,
 * placement, local-table flag and transparent number. The canvas starts all zero. Each image
 * writes only its visible pixels within the screen, and its disposal mode then sets what the next
 * image starts from. The loop count comes from a NETSCAPE2.0 application extension wherever one
 * appears.
 */
#include "tools/record/gif_reader.h"

#include <gif_lib.h>

#include <cstring>
#include <stdexcept>

namespace record {
namespace {

// Closes the giflib handle on every way out of ReadGif, the throws after opening included.
struct OpenGif {
  GifFileType* gif = nullptr;
  ~OpenGif() {
    if (gif != nullptr) DGifCloseFile(gif, nullptr);
  }
};

}  // namespace

GifMovie ReadGif(const std::string& path) {
  int error = 0;
  OpenGif file;
  file.gif = DGifOpenFileName(path.c_str(), &error);
  if (file.gif == nullptr) throw std::runtime_error(path + ": " + GifErrorString(error));
  GifFileType* gif = file.gif;
  // Decodes every image and its extension blocks into SavedImages before any is replayed.
  if (DGifSlurp(gif) == GIF_ERROR)
    throw std::runtime_error(path + ": " + GifErrorString(gif->Error));

  GifMovie movie;
  movie.width = gif->SWidth;
  movie.height = gif->SHeight;
  const auto pixels = static_cast<size_t>(movie.width) * static_cast<size_t>(movie.height);
  if (gif->SColorMap != nullptr) {
    for (int k = 0; k < gif->SColorMap->ColorCount; ++k) {
      const GifColorType& c = gif->SColorMap->Colors[k];
      movie.global_colours.insert(movie.global_colours.end(), {c.Red, c.Green, c.Blue});
    }
  }

  std::vector<uint8_t> rgb(pixels * 3), index(pixels);
  for (int n = 0; n < gif->ImageCount; ++n) {
    const SavedImage& image = gif->SavedImages[n];
    // The loop data is the block after the identifier, so e stops one short. Its Bytes[1] and
    // Bytes[2] are the count low byte first: bytes 1, 0x2C, 0x01 give 300.
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
        const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
        if (data.ByteCount >= 3) movie.loop = data.Bytes[1] | (data.Bytes[2] << 8);
      }
    }
    // Preset so that, when no control block is found, no number counts as transparent instead of
    // 0.
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, n, &control);

    const GifImageDesc& desc = image.ImageDesc;
    const ColorMapObject* colours = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (colours == nullptr) throw std::runtime_error(path + ": an image without colours");
    // The canvas before this image, restored afterwards under DISPOSE_PREVIOUS.
    const std::vector<uint8_t> rgb_before = rgb, index_before = index;
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const int value = image.RasterBits[y * desc.Width + x];
        const int cx = desc.Left + x, cy = desc.Top + y;
        // A transparent pixel keeps what the canvas had. Pixels beyond the screen's right or
        // bottom edge are dropped.
        if (value == control.TransparentColor || cx >= movie.width || cy >= movie.height) continue;
        if (value >= colours->ColorCount) throw std::runtime_error(path + ": index out of table");
        const auto at =
            static_cast<size_t>(cy) * static_cast<size_t>(movie.width) + static_cast<size_t>(cx);
        index[at] = static_cast<uint8_t>(value);
        rgb[3 * at] = colours->Colors[value].Red;
        rgb[3 * at + 1] = colours->Colors[value].Green;
        rgb[3 * at + 2] = colours->Colors[value].Blue;
      }
    }
    // The screen recorded is the canvas after drawing, before disposal. The transparent number is
    // -1 when there is none.
    movie.screens.push_back(
        {control.DelayTime, desc.ColorMap != nullptr, desc.Left, desc.Top, desc.Width, desc.Height,
         control.TransparentColor == NO_TRANSPARENT_COLOR ? -1 : control.TransparentColor, rgb,
         index});
    // What the image leaves for the next one.
    if (control.DisposalMode == DISPOSE_PREVIOUS) {
      rgb = rgb_before;
      index = index_before;
    } else if (control.DisposalMode == DISPOSE_BACKGROUND) {
      // The image's rectangle, clipped to the screen, goes back to index 0 and black.
      for (int y = desc.Top; y < desc.Top + desc.Height && y < movie.height; ++y) {
        for (int x = desc.Left; x < desc.Left + desc.Width && x < movie.width; ++x) {
          const auto at =
              static_cast<size_t>(y) * static_cast<size_t>(movie.width) + static_cast<size_t>(x);
          index[at] = 0;
          std::memset(&rgb[3 * at], 0, 3);
        }
      }
    }
  }
  return movie;
}

}  // namespace record
