// MP4: H.264 in yuv420p shown at 4:3, at the frame rate asked for, with the bells on its sound
// track where the run rang them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "tests/record/record_test_support.h"
#include "tests/record/video_reader.h"

namespace record_test {
namespace {

VideoFile Record(const ScratchFolder& folder, std::vector<std::string> args) {
  const std::string out = folder / "run.mp4";
  args.insert(args.begin(), {"-C", folder.path().string(), "-o", out});
  const ToolRun result = RunRecorder(args);
  EXPECT_EQ(result.exit_code, 0) << result.error_output;
  EXPECT_EQ(result.error_output, "");
  return ReadVideo(out);
}

// The loudness of the sound from from_s to to_s: its root mean square.
double Loudness(const VideoFile& video, double from_s, double to_s) {
  const auto from = static_cast<size_t>(from_s * video.sample_rate);
  const auto to = std::min(video.audio.size(), static_cast<size_t>(to_s * video.sample_rate));
  double sum = 0;
  for (size_t k = from; k < to; ++k) sum += double{video.audio[k]} * video.audio[k];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// The tone's frequency from from_s to to_s, by counting its rises through zero.
double Frequency(const VideoFile& video, double from_s, double to_s) {
  const auto from = static_cast<size_t>(from_s * video.sample_rate);
  const auto to = static_cast<size_t>(to_s * video.sample_rate);
  int rises = 0;
  for (size_t k = from + 1; k < to; ++k) rises += video.audio[k - 1] < 0 && video.audio[k] >= 0;
  return rises / (to_s - from_s);
}

TEST(Mp4, FourByThreeAtSixtyFramesWithTheBellsAtTheEnd) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const VideoFile video = Record(folder, {"256"});
  EXPECT_EQ(video.video_codec, "h264");
  EXPECT_EQ(video.pixel_format, "yuv420p");
  EXPECT_EQ(video.width, 1600);
  EXPECT_EQ(video.height, 1200);
  EXPECT_EQ(video.aspect_num, video.aspect_den);  // square pixels: 4:3 as it is
  // 60 frames a second, the most the big platforms take, in TV range and said to be BT.709
  // throughout, which players that ignore or do not know other descriptions assume anyway.
  EXPECT_EQ(video.rate_num, 60);
  EXPECT_EQ(video.rate_den, 1);
  EXPECT_EQ((std::array{video.colour_range, video.primaries, video.transfer, video.matrix}),
            (std::array<std::string, 4>{"tv", "bt709", "bt709", "bt709"}));
  // The first picture for 1 s; the pass takes 0.247 s, so the final screen comes with frame 15
  // of the sweep (0.25 s), and is held for 2 s.
  const double final_s = 1 + 15 / 60.0;
  EXPECT_NEAR(video.duration_s, final_s + 2, 0.03);
  EXPECT_EQ(video.frames, 60 + 15 + 120);

  // The final screen: the second picture in the first picture's colours, each screen pixel a
  // 5 x 6 block. Compared at the middle of each block, where the video's colour samples, shared
  // by 2 x 2 pixels, lie within one screen pixel.
  const std::vector<uint8_t> screen = Rgb(AsShown(FirstPalette()), SecondPixels());
  double total_error = 0;
  int worst = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int shown =
            video.last_rgb[static_cast<size_t>(((6 * y + 3) * 1600 + 5 * x + 2) * 3 + c)];
        const int error = std::abs(shown - screen[static_cast<size_t>((y * 320 + x) * 3 + c)]);
        total_error += error;
        worst = std::max(worst, error);
      }
    }
  }
  EXPECT_LT(total_error / (320 * 200 * 3), 3.0);
  EXPECT_LT(worst, 48);

  // Silence, then four bells of 0.3 s, 0.333 s apart, at about 896 Hz, then silence.
  EXPECT_EQ(video.audio_codec, "aac");
  ASSERT_EQ(video.sample_rate, 48000);
  EXPECT_LT(Loudness(video, 0, final_s - 0.05), 0.01);
  for (int bell = 0; bell < 4; ++bell) {
    const double at = final_s + bell / 3.0;
    EXPECT_GT(Loudness(video, at + 0.02, at + 0.28), 0.1) << "bell " << bell;
    EXPECT_NEAR(Frequency(video, at + 0.02, at + 0.28), 1193182.0 / 1331, 20) << "bell " << bell;
    EXPECT_LT(Loudness(video, at + 0.305, at + 0.33), 0.02) << "after bell " << bell;
  }
  EXPECT_LT(Loudness(video, final_s + 1.34, final_s + 2), 0.01);
}

struct AspectCase {
  std::string name;
  std::vector<std::string> args;
  int width, height;
  int fps;
};

class Mp4Size : public testing::TestWithParam<AspectCase> {};

TEST_P(Mp4Size, ShownAtFourByThree) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--first-hold", "0", "--hold", "0.5", "256"});
  const VideoFile video = Record(folder, args);
  EXPECT_EQ(video.width, GetParam().width);
  EXPECT_EQ(video.height, GetParam().height);
  EXPECT_EQ(video.width * video.aspect_num * 3, video.height * video.aspect_den * 4);
  EXPECT_EQ(video.rate_num, GetParam().fps);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Mp4Size,
                         testing::Values(
                             // --fps still takes the PC's refresh.
                             AspectCase{"AsStored", {"--raw", "--fps", "70"}, 320, 200, 70},
                             AspectCase{"ScaledOnce", {"--scale", "1"}, 320, 200, 60},
                             AspectCase{"Smallest", {"--size", "320x240"}, 320, 240, 60}),
                         [](const testing::TestParamInfo<AspectCase>& info) {
                           return info.param.name;
                         });

TEST(Mp4, AShortHoldDoesNotCutTheBells) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const VideoFile video = Record(
      folder, {"--size", "320x240", "--fps", "25", "--first-hold", "0", "--hold", "0", "256"});
  EXPECT_EQ(video.rate_num, 25);
  // The pass ends at 0.247 s, on frame 7 (0.28 s); four bells take 1.332 s.
  EXPECT_NEAR(video.duration_s, 0.28 + 1.36, 0.03);
  EXPECT_GT(Loudness(video, 0.28 + 1.02, 0.28 + 1.28), 0.1);
}

}  // namespace
}  // namespace record_test
