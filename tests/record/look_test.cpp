// The recorder's --look: the CRT look in PNG pictures, PNG frames and the video, and the exact
// screen kept, with a note, where the output is exact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "backends/look/crt_look.h"
#include "tests/record/record_test_support.h"
#include "tests/record/video_reader.h"

namespace record_test {
namespace {

// The screen drawn with the look, as red, green, blue bytes.
std::vector<uint8_t> CrtRgb(const Palette8& palette, const Pixels& pixels, int width, int height) {
  // The look draws into one 32-bit value a pixel, row stride equal to the width; every row is
  // marked changed, so the whole screen is drawn fresh rather than only the rows that changed.
  std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
  look::CrtLook(width, height)
      .Draw(pixels.data(), palette, look::ChangedRows().set(), argb.data(),
            static_cast<size_t>(width));
  // Only the low three bytes of each value are kept, as red, green, blue; the top byte is dropped,
  // so 0xFF102030 gives 0x10, 0x20, 0x30.
  std::vector<uint8_t> rgb;
  for (uint32_t pixel : argb) {
    rgb.insert(rgb.end(), {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                           static_cast<uint8_t>(pixel)});
  }
  return rgb;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// width and height are the PNG's expected size; states_pixel_shape is true when the PNG must
// record 6 by 5 pixels a unit rather than 0 by 0.
struct PngCase {
  std::string name;
  std::vector<std::string> args;
  int width, height;
  bool states_pixel_shape;
};

class CrtPng : public testing::TestWithParam<PngCase> {};

// The recorder's final screen is the second picture's pixels in the first picture's palette, 6-bit
// as the adapter keeps it, so that drawn with the look at the case's size is the whole expected
// PNG.
TEST_P(CrtPng, FinalScreenDrawnWithTheLookAtItsSize) {
  const PngCase& c = GetParam();
  ScratchFolder folder;
  WriteTestPictures(folder);
  std::vector<std::string> args{"-C", folder.path().string(), "-o", folder / "final.png", "--look",
                                "crt"};
  // The case's own words go after --look, so --raw or --size is added to the same run.
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ToolRun result = RunRecorder(args);
  ASSERT_EQ(result.exit_code, 0) << result.error_output;
  EXPECT_EQ(result.error_output, "");
  const testing_support::PngContents png = ReadPng(folder / "final.png");
  ASSERT_EQ(png.width, c.width);
  ASSERT_EQ(png.height, c.height);
  EXPECT_EQ(png.colour_type, 2);  // truecolour
  EXPECT_EQ(png.pixels, CrtRgb(AsShown(FirstPalette()), SecondPixels(), c.width, c.height));
  EXPECT_EQ(std::pair(png.pixels_per_unit_x, png.pixels_per_unit_y),
            c.states_pixel_shape ? std::pair(6, 5) : std::pair(0, 0));
}

// No size word gives 640 x 480; --raw keeps the stored 320 x 200 and is the only case that states
// a pixel shape; --size gives exactly the size asked for.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CrtPng,
    testing::Values(PngCase{"FourByThree", {}, 640, 480, false},
                    PngCase{"AsStored", {"--raw"}, 320, 200, true},
                    PngCase{"Given", {"--size", "1280x960"}, 1280, 960, false}),
    [](const testing::TestParamInfo<PngCase>& info) { return info.param.name; });

// Each frame is drawn again only where its lines changed: every one must still be its screen's
// whole picture.
TEST(CrtFrames, EachPngFrameIsItsScreensPicture) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const std::string out = folder / "frames";
  // With --every pass and PNG format the output is a folder of one numbered file a pass; exactly
  // two are expected here.
  const ToolRun result =
      RunRecorder({"-C", folder.path().string(), "-o", out, "--every", "pass", "--format", "png",
                   "--size", "960x720", "--look", "crt", "256"});
  ASSERT_EQ(result.exit_code, 0) << result.error_output;
  ASSERT_EQ(FileNames(out), (std::vector<std::string>{"frame-0000.png", "frame-0001.png"}));
  const Palette8 shown = AsShown(FirstPalette());
  EXPECT_EQ(ReadPng(out + "/frame-0000.png").pixels, CrtRgb(shown, FirstPixels(), 960, 720));
  EXPECT_EQ(ReadPng(out + "/frame-0001.png").pixels, CrtRgb(shown, SecondPixels(), 960, 720));
}

TEST(CrtVideo, FinalFrameIsTheLookWithinTheCompression) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const std::string out = folder / "run.mp4";
  const ToolRun result =
      RunRecorder({"-C", folder.path().string(), "-o", out, "--size", "640x480", "--look", "crt",
                   "--first-hold", "0", "--hold", "0.5", "256"});
  ASSERT_EQ(result.exit_code, 0) << result.error_output;
  const VideoFile video = ReadVideo(out);
  ASSERT_EQ(video.width, 640);
  ASSERT_EQ(video.height, 480);
  const std::vector<uint8_t> want = CrtRgb(AsShown(FirstPalette()), SecondPixels(), 640, 480);
  // The decoded picture must match the look's size before the block sums below index both with the
  // same offsets.
  ASSERT_EQ(video.last_rgb.size(), want.size());
  // The video's colour samples are shared by 2 x 2 pixels, which blurs the mask's stripes away,
  // and the test pictures are noise, which the compression smooths: compared by the mean of each
  // 8 x 8 block, against the look and against the sharp screen.
  const std::vector<uint8_t> screen = Rgb(AsShown(FirstPalette()), SecondPixels());
  // from_look and from_sharp add up the absolute differences of 8 x 8 block sums, one sum a colour
  // channel, against the look and against the plain scaled screen.
  double from_look = 0, from_sharp = 0;
  for (int by = 0; by < 480; by += 8) {
    for (int bx = 0; bx < 640; bx += 8) {
      for (int c = 0; c < 3; ++c) {
        int shown = 0, drawn = 0, sharp = 0;
        for (int y = by; y < by + 8; ++y) {
          for (int x = bx; x < bx + 8; ++x) {
            const auto at = static_cast<size_t>((y * 640 + x) * 3 + c);
            shown += video.last_rgb[at];
            drawn += want[at];
            // The 320 x 200 screen is sampled nearest-neighbour: x / 2 across, y * 200 / 480 down,
            // so (639, 479) reads screen pixel (319, 199).
            sharp += screen[static_cast<size_t>(((y * 200 / 480) * 320 + x / 2) * 3 + c)];
          }
        }
        from_look += std::abs(shown - drawn);
        from_sharp += std::abs(shown - sharp);
      }
    }
  }
  const double values = 640.0 * 480 * 3;
  // Dividing by all 921,600 samples gives the mean block-sum difference a sample, which must stay
  // under 8.
  EXPECT_LT(from_look / values, 8.0);
  // The look must be at least twice as close as the sharp screen, so a video that ignored --look
  // would fail here.
  EXPECT_LT(from_look, from_sharp / 2);
}

// Outputs that keep the exact screen say so, and are the very bytes they are without the look.
class ExactOutput : public testing::TestWithParam<std::string> {};

// The same words are run twice, without and with --look crt; the second run must succeed, print
// exactly one line starting with the tool's prefix and saying it keeps the exact screen, and write
// the same bytes as the first.
TEST_P(ExactOutput, KeepsTheScreenAndSaysSo) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const std::string sharp = folder / ("sharp" + GetParam());
  const std::string asked = folder / ("crt" + GetParam());
  // Shared words come first so the two runs differ only in the output path and the look.
  const std::vector<std::string> common{"-C", folder.path().string(), "--every", "pass", "256"};
  std::vector<std::string> args = common;
  args.insert(args.end(), {"-o", sharp});
  ASSERT_EQ(RunRecorder(args).exit_code, 0);
  args = common;
  args.insert(args.end(), {"-o", asked, "--look", "crt"});
  const ToolRun result = RunRecorder(args);
  ASSERT_EQ(result.exit_code, 0) << result.error_output;
  EXPECT_TRUE(result.error_output.starts_with("bandsweep-record: --look crt: "))
      << result.error_output;
  EXPECT_NE(result.error_output.find("keeps the exact screen"), std::string::npos);
  EXPECT_EQ(std::count(result.error_output.begin(), result.error_output.end(), '\n'), 1);
  // An empty ending makes -o a folder of raw frames, compared file by file using the names in the
  // run without the look.
  if (GetParam().empty()) {
    for (const std::string& name : FileNames(sharp)) {
      EXPECT_EQ(Bytes(asked + "/" + name), Bytes(sharp + "/" + name)) << name;
    }
  } else {
    EXPECT_EQ(Bytes(asked), Bytes(sharp));
  }
}

// Test names cannot start with a dot or be empty, so ".gif" becomes "gif" and the empty ending
// "RawFrames".
INSTANTIATE_TEST_SUITE_P(Outputs, ExactOutput, testing::Values(".gif", ".webp", ""),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param.empty() ? std::string("RawFrames")
                                                     : info.param.substr(1);
                         });

// Look names are matched exactly: "CRT" in capitals is refused with exit code 2 and one fixed
// message, and no output file is left behind.
TEST(Look, UnknownNameIsRefused) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const ToolRun result =
      RunRecorder({"-C", folder.path().string(), "-o", folder / "final.png", "--look", "CRT"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.error_output, "bandsweep-record: --look takes sharp or crt, not \"CRT\"\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "final.png"));
}

}  // namespace
}  // namespace record_test
