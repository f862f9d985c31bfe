// Helpers for compare.sh, working on a folder of RAW frames taken at a fixed frame rate:
//   gif_tools plain [--size WxH] OUT.gif FPS HOLD_CS FRAME.raw...
//                                                     every frame whole, one colour table, no
//                                                     transparency: the plain GIF of the frames,
//                                                     enlarged as the recorder enlarges them
//   gif_tools check GIF FPS FRAME.raw...              decodes GIF and compares, at each frame's
//                                                     time, what a viewer shows with the frame
#include <gif_lib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/gif_reader.h"
#include "tools/common/raw_file.h"
#include "tools/record/geometry.h"

namespace {

// Frames are 320x200 palette indices, so kPixels is 64000.
constexpr int kWidth = 320, kHeight = 200, kPixels = kWidth * kHeight;

tools::RawFile ReadRaw(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  const std::optional<tools::RawFile> frame = tools::DecodeRaw(bytes);
  // The path is put in the message; main prints it and exits with 1.
  if (!frame) throw std::runtime_error(std::string(path) + ": not a frame");
  return *frame;
}

// Centiseconds from the start to frame k at fps, rounded: delays add up without drift.
int StartCs(int k, int fps) { return (k * 200 / fps + 1) / 2; }

void Check(GifFileType* gif, int result) {
  // Every libgif call below goes through this, so any GIF_ERROR becomes an exception with the
  // library's message.
  if (result == GIF_ERROR) throw std::runtime_error(GifErrorString(gif->Error));
}

// argv: OUT.gif FPS HOLD_CS FRAME.raw..., the size already taken.
int Plain(int argc, char** argv, const record::Geometry& geometry) {
  const int fps = std::atoi(argv[1]);
  const int hold_cs = std::atoi(argv[2]);
  int error = 0;
  GifFileType* gif = EGifOpenFileName(argv[0], false, &error);
  if (gif == nullptr) throw std::runtime_error(GifErrorString(error));
  EGifSetGifVersion(gif, true);
  // Here argv starts at OUT.gif, so the frames are argv[3] onward.
  const int count = argc - 3;
  const int width = geometry.width(), height = geometry.height(), scale = geometry.scale();
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int k = 0; k < count; ++k) {
    const tools::RawFile frame = ReadRaw(argv[3 + k]);
    std::array<GifColorType, 256> colours;
    for (int c = 0; c < 256; ++c) {
      colours[c] = {frame.palette[3 * c], frame.palette[3 * c + 1], frame.palette[3 * c + 2]};
    }
    // The map is rebuilt for each frame because the palette may change. The first frame writes it
    // as the global table, later frames as local tables, and it is freed at the end of each frame.
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    if (k == 0) {
      Check(gif, EGifPutScreenDesc(gif, width, height, 8, 0, map));
      Check(gif, EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
      // NETSCAPE2.0 block with sub-block 1, 0, 0: a loop count of 0, so viewers repeat the
      // animation forever.
      Check(gif, EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"));
      const uint8_t loop[3] = {1, 0, 0};
      Check(gif, EGifPutExtensionBlock(gif, 3, loop));
      Check(gif, EGifPutExtensionTrailer(gif));
    }
    GraphicsControlBlock control{};
    // Every frame covers the whole screen, so leaving each in place hides nothing.
    control.DisposalMode = DISPOSE_DO_NOT;
    // Each delay is the difference of rounded start times, so errors never accumulate. At 30 fps
    // the starts are 0, 3, 7, giving delays 3 and 4; the last frame is held for hold_cs.
    control.DelayTime = k + 1 < count ? StartCs(k + 1, fps) - StartCs(k, fps) : hold_cs;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    Check(gif, EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension));
    // A nullptr map makes frame 0 use the global table written with the screen descriptor.
    Check(gif, EGifPutImageDesc(gif, 0, 0, width, height, false, k == 0 ? nullptr : map));
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = frame.pixels.data() + geometry.SourceRow(y) * kWidth;
      // Each source pixel is repeated scale times across the row; with scale 3, output x 0..2 all
      // read source column 0.
      for (int x = 0; x < width; ++x) line[static_cast<size_t>(x)] = row[x / scale];
      Check(gif, EGifPutLine(gif, line.data(), width));
    }
    GifFreeMapObject(map);
  }
  // Closing writes the GIF trailer and frees gif, even on error.
  if (EGifCloseFile(gif, &error) == GIF_ERROR) throw std::runtime_error(GifErrorString(error));
  return 0;
}

int CheckGif(int argc, char** argv) {
  // argv[2] is the GIF, argv[3] the rate, and the frames start at argv[4].
  const testing_support::GifMovie movie = testing_support::ReadGif(argv[2]);
  const int fps = std::atoi(argv[3]);
  // Only GIFs at the frames' own size are compared.
  if (movie.width != kWidth || movie.height != kHeight) {
    std::printf("size %dx%d, not 320x200\n", movie.width, movie.height);
    return 1;
  }
  // starts[i] is the sum of the delays before screen i: delays 3, 4, 3 give starts 0, 3, 7.
  std::vector<int> starts;
  int t = 0;
  for (const auto& screen : movie.screens) {
    starts.push_back(t);
    t += screen.delay_cs;
  }
  long wrong_pixels = 0;
  int wrong_frames = 0;
  const int count = argc - 4;
  size_t shown = 0;
  for (int k = 0; k < count; ++k) {
    const tools::RawFile frame = ReadRaw(argv[4 + k]);
    const int at = StartCs(k, fps);
    while (shown + 1 < starts.size() && starts[shown + 1] <= at) ++shown;
    const std::vector<uint8_t>& rgb = movie.screens[shown].rgb;
    long wrong = 0;
    for (int i = 0; i < kPixels; ++i) {
      // Compares the frame's palette colour with the decoded colour, byte by byte.
      const uint8_t* want = &frame.palette[3 * frame.pixels[i]];
      wrong += std::memcmp(want, &rgb[3 * i], 3) != 0;
    }
    wrong_pixels += wrong;
    wrong_frames += wrong != 0;
  }
  if (wrong_frames == 0) {
    std::printf("exact\n");
  } else {
    std::printf("%d of %d frames differ (%ld pixels)\n", wrong_frames, count, wrong_pixels);
  }
  // Exits 0 even when frames differ; the verdict is in the printed line.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "plain" && argc >= 5) {
      int width = 0, height = 0;
      // With --size, argc 8 is the least that leaves OUT, FPS, HOLD_CS and one frame. The width
      // must be a whole multiple of 320, and the height at least 200.
      if (std::strcmp(argv[2], "--size") == 0 && argc >= 8 &&
          std::sscanf(argv[3], "%dx%d", &width, &height) == 2 && width % kWidth == 0 && width > 0 &&
          height >= kHeight) {
        // A width of 960 gives a horizontal scale of 3.
        return Plain(argc - 4, argv + 4, record::Geometry(width / kWidth, height));
      }
      // Without --size, argv[2] is OUT.gif and at least one frame must follow.
      if (argc >= 6) return Plain(argc - 2, argv + 2, record::Geometry::Raw());
    }
    // check needs at least GIF, FPS and one frame.
    if (command == "check" && argc >= 5) return CheckGif(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gif_tools: %s\n", error.what());
    return 1;
  }
  std::fprintf(
      stderr,
      "usage: gif_tools plain [--size WxH] OUT.gif FPS HOLD_CS FRAME.raw... | check GIF FPS "
      "FRAME.raw...\n");
  // Usage errors exit with 2, failures inside a command with 1.
  return 2;
}
