// --frame: the 4:3 picture in the middle of a black canvas of the shape asked for, every frame
// the picture as the 4:3 output draws it at that size; and --duration, the sweep's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/record/record_test_support.h"
#include "tests/record/video_reader.h"
#include "tests/record/webp_reader.h"
#include "tests/support/gif_reader.h"

namespace record_test {
namespace {

struct Rgb3 {
  int width, height;
  std::vector<uint8_t> rgb;
};

// Every screen of an output as RGB, the PNG's one screen or the animation's in turn.
std::vector<Rgb3> Screens(const std::string& path) {
  std::vector<Rgb3> screens;
  if (path.ends_with(".gif")) {
    const testing_support::GifMovie movie = testing_support::ReadGif(path);
    for (const auto& screen : movie.screens)
      screens.push_back({movie.width, movie.height, screen.rgb});
  } else if (path.ends_with(".webp")) {
    const WebpMovie movie = ReadWebp(path);
    for (const auto& screen : movie.screens)
      screens.push_back({movie.width, movie.height, screen.rgb});
  } else {
    const testing_support::PngContents png = ReadPng(path);
    std::vector<uint8_t> rgb;
    if (png.colour_type == 3) {
      for (const uint8_t index : png.pixels) {
        rgb.insert(rgb.end(), &png.palette[index * 3u], &png.palette[index * 3u + 3]);
      }
    } else {
      rgb = png.pixels;
    }
    screens.push_back({png.width, png.height, rgb});
  }
  return screens;
}

struct ShapeCase {
  std::string name;
  std::string output;  // its ending chooses the format
  std::string frame;
  std::string size;   // the picture, as --size gives it to the 4:3 output
  bool sized;         // the framed output is given --size too
  int width, height;  // the canvas
  int left, top;      // the picture's corner
};

class Shape : public testing::TestWithParam<ShapeCase> {};

// The test pictures, with black among the first one's colours.
void WritePicturesWithBlack(const ScratchFolder& folder) {
  Palette8 palette = FirstPalette();
  std::fill_n(palette.begin() + 3 * 7, 3, 0);
  WritePicture(folder / "pic1.raw", palette, FirstPixels());
  WritePicture(folder / "pic2.raw", SecondPalette(), SecondPixels());
}

TEST_P(Shape, ThePictureInTheMiddleOfBlack) {
  const ShapeCase& c = GetParam();
  ScratchFolder folder;
  WritePicturesWithBlack(folder);
  const std::string framed = folder / ("framed" + c.output), plain = folder / ("plain" + c.output);
  std::vector<std::string> framed_args{"-C",   folder.path().string(), "-o", framed, "--frame",
                                       c.frame};
  if (c.sized) framed_args.insert(framed_args.end(), {"--size", c.size});
  std::vector<std::string> plain_args{"-C", folder.path().string(), "-o", plain, "--size", c.size};
  for (std::vector<std::string>* args : {&framed_args, &plain_args}) {
    args->push_back("100");
    const ToolRun run = RunRecorder(*args);
    ASSERT_EQ(run.exit_code, 0) << run.error_output;
    EXPECT_EQ(run.error_output, "");
  }
  const std::vector<Rgb3> got = Screens(framed), picture = Screens(plain);
  ASSERT_EQ(got.size(), picture.size());
  for (size_t k = 0; k < got.size(); ++k) {
    ASSERT_EQ(got[k].width, c.width);
    ASSERT_EQ(got[k].height, c.height);
    const int w = picture[k].width, h = picture[k].height;
    std::vector<uint8_t> inside, outside;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const uint8_t* pixel = &got[k].rgb[static_cast<size_t>(y * c.width + x) * 3];
        const bool in = x >= c.left && x < c.left + w && y >= c.top && y < c.top + h;
        (in ? inside : outside).insert((in ? inside : outside).end(), pixel, pixel + 3);
      }
    }
    ASSERT_EQ(inside, picture[k].rgb) << "screen " << k;
    ASSERT_EQ(outside, std::vector<uint8_t>(outside.size(), 0)) << "screen " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Shape,
    testing::Values(
        ShapeCase{"SquareGif", ".gif", "1:1", "960x720", false, 1080, 1080, 60, 180},
        ShapeCase{"WideWebp", ".webp", "16:9", "1280x960", false, 1920, 1080, 320, 60},
        ShapeCase{"TallPng", ".png", "9:16", "960x720", false, 1080, 1920, 60, 600},
        ShapeCase{"SizedSquareGif", ".gif", "1:1", "640x480", true, 1080, 1080, 220, 300},
        // An odd margin: the corner at even coordinates, as a WebP stores a frame's.
        ShapeCase{"SizedTallWebp", ".webp", "9:16", "320x240", true, 1080, 1920, 380, 840}),
    [](const auto& info) { return info.param.name; });

// A GIF's first image draws the canvas in one of its colours: with all 256 on the first screen and
// none black, the darkest of them.
TEST(Shape, GifWithoutRoomForBlack) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const ToolRun run = RunRecorder(
      {"-C", folder.path().string(), "-o", folder / "run.gif", "--frame", "1:1", "256"});
  ASSERT_EQ(run.exit_code, 0) << run.error_output;
  const Palette8 shown = AsShown(FirstPalette());
  int darkest = 0;
  for (int k = 1; k < 256; ++k) {
    const auto light = [&](int i) { return shown[i * 3u] + shown[i * 3u + 1] + shown[i * 3u + 2]; };
    if (light(k) < light(darkest)) darkest = k;
  }
  const std::vector<Rgb3> screens = Screens(folder / "run.gif");
  for (const Rgb3& screen : screens) {
    ASSERT_TRUE(std::equal(screen.rgb.begin(), screen.rgb.begin() + 3, &shown[darkest * 3u]));
  }
}

// The video's canvas too: its final screen as close to the exact picture as the 4:3 video's at
// that size, black around it, and the bells as without the canvas.
TEST(Shape, TallVideo) {
  ScratchFolder folder;
  WritePicturesWithBlack(folder);
  const std::string base = folder.path().string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-C", base, "-o", folder / "framed.mp4", "--frame", "9:16", "100"},
        std::vector<std::string>{"-C", base, "-o", folder / "plain.mp4", "--size", "960x720",
                                 "100"},
        std::vector<std::string>{"-C", base, "-o", folder / "final.png", "--size", "960x720",
                                 "100"}}) {
    ASSERT_EQ(RunRecorder(args).exit_code, 0);
  }
  const VideoFile framed = ReadVideo(folder / "framed.mp4");
  const VideoFile plain = ReadVideo(folder / "plain.mp4");
  const std::vector<uint8_t> exact = Screens(folder / "final.png").front().rgb;
  ASSERT_EQ(framed.width, 1080);
  ASSERT_EQ(framed.height, 1920);
  EXPECT_EQ(framed.aspect_num, framed.aspect_den);  // square pixels: the canvas as it is
  EXPECT_EQ(framed.frames, plain.frames);
  EXPECT_EQ(framed.audio, plain.audio);
  double framed_error = 0, plain_error = 0, outside = 0;
  int64_t outside_count = 0;
  for (int y = 0; y < 1920; ++y) {
    for (int x = 0; x < 1080; ++x) {
      const bool in = x >= 60 && x < 1020 && y >= 600 && y < 1320;
      for (int c = 0; c < 3; ++c) {
        const int value = framed.last_rgb[static_cast<size_t>(y * 1080 + x) * 3 + c];
        if (in) {
          const auto at = static_cast<size_t>((y - 600) * 960 + x - 60) * 3 + c;
          framed_error += std::abs(value - exact[at]);
          plain_error += std::abs(plain.last_rgb[at] - exact[at]);
        } else {
          outside += value;
          ++outside_count;
        }
      }
    }
  }
  EXPECT_LT(framed_error, plain_error * 1.05);
  EXPECT_LT(outside / static_cast<double>(outside_count), 1.0);
}

// --duration: from the first pass to the final screen takes that long, whatever the band width;
// the holds stay as they are.
class Duration : public testing::TestWithParam<std::string> {};

TEST_P(Duration, TheSweepTakesTheSecondsGiven) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const std::string out = folder / "run.webp";
  std::vector<std::string> args{
      "-C",  folder.path().string(), "-o", out,      "--every", "pass", "--duration",
      "2.5", "--first-hold",         "1",  "--hold", "0.5"};
  if (!GetParam().empty()) args.push_back(GetParam());
  const ToolRun run = RunRecorder(args);
  ASSERT_EQ(run.exit_code, 0) << run.error_output;
  const WebpMovie movie = ReadWebp(out);
  EXPECT_EQ(movie.screens.back().start_ms, 1000 + 2500);
  EXPECT_EQ(movie.screens.back().end_ms, 1000 + 2500 + 500);
}

// (With these pictures every pass changes the screen, the last one too.)
INSTANTIATE_TEST_SUITE_P(Widths, Duration, testing::Values("", "100", "256", "7"));

}  // namespace
}  // namespace record_test
