// Several transitions in one recording: a set of pictures, and there and back. Each transition is
// the program's own run on its pair, frame for frame, and the holds between them are as set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/record/record_test_support.h"
#include "tests/record/video_reader.h"
#include "tests/record/webp_reader.h"

namespace record_test {
namespace {

// Four pictures under one palette, as a set shares one.
std::vector<Pixels> SetPixels() {
  Pixels third(kPixels), fourth(kPixels);
  for (int i = 0; i < kPixels; ++i) {
    third[i] = static_cast<uint8_t>(i % kWidth * 3 + i / kWidth);
    fourth[i] = static_cast<uint8_t>(255 - FirstPixels()[i]);
  }
  return {FirstPixels(), SecondPixels(), third, fourth};
}

std::vector<RawFrame> ReadFrames(const std::string& folder) {
  std::vector<RawFrame> frames;
  for (const std::string& name : FileNames(folder))
    frames.push_back(ReadRawFrame(folder + "/" + name));
  return frames;
}

// The frames after each pass of the program's run on one pair alone.
std::vector<RawFrame> PairFrames(const ScratchFolder& folder, const Pixels& first,
                                 const Pixels& second) {
  const std::string pair = folder / "pair";
  std::filesystem::remove_all(pair);
  std::filesystem::create_directory(pair);
  WritePicture(pair + "/pic1.raw", FirstPalette(), first);
  WritePicture(pair + "/pic2.raw", FirstPalette(), second);
  const ToolRun run = RunRecorder({"-C", pair, "-o", pair + "/frames", "--every", "pass", "100"});
  EXPECT_EQ(run.exit_code, 0) << run.error_output;
  return ReadFrames(pair + "/frames");
}

struct ChainCase {
  std::string name;
  std::vector<std::string> files;  // the pictures' names, SetPixels() in turn; pic1/pic2: -C
  std::vector<std::string> args;
  std::vector<std::pair<int, int>> pairs;  // each run's pictures, by place in SetPixels()
};

class Chain : public testing::TestWithParam<ChainCase> {};

TEST_P(Chain, EachTransitionIsTheProgramsRunOnItsPair) {
  const ChainCase& c = GetParam();
  ScratchFolder folder;
  const std::vector<Pixels> pixels = SetPixels();
  const std::string pictures = folder / "pictures";
  std::filesystem::create_directory(pictures);
  for (size_t k = 0; k < c.files.size(); ++k) {
    WritePicture(pictures + "/" + c.files[k], FirstPalette(), pixels[k]);
  }
  // What a set ignores.
  WritePicture(pictures + "/cover.raw", FirstPalette(), pixels[3]);

  std::vector<std::string> args{"-o", folder / "frames", "--every", "pass"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  for (std::string& arg : args) {
    if (arg == "PICTURES") arg = pictures;
  }
  args.push_back("100");
  const ToolRun run = RunRecorder(args);
  ASSERT_EQ(run.exit_code, 0) << run.error_output;
  EXPECT_EQ(run.error_output, "");

  // Each run starts on the screen the one before ended on, which is not repeated.
  std::vector<RawFrame> want;
  for (const auto& [from, to] : c.pairs) {
    const std::vector<RawFrame> alone = PairFrames(folder, pixels[from], pixels[to]);
    ASSERT_EQ(alone.size(), 4u);  // the first picture, then three passes
    const bool joins = !want.empty() && want.back().pixels == alone.front().pixels &&
                       want.back().palette == alone.front().palette;
    ASSERT_TRUE(want.empty() || joins);
    want.insert(want.end(), alone.begin() + (joins ? 1 : 0), alone.end());
  }
  const std::vector<RawFrame> got = ReadFrames(folder / "frames");
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].palette, want[k].palette) << "frame " << k;
    ASSERT_EQ(got[k].pixels, want[k].pixels) << "frame " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Chain,
                         testing::Values(ChainCase{"PairThereAndBack",
                                                   {"pic1.raw", "pic2.raw"},
                                                   {"-C", "PICTURES", "--there-and-back"},
                                                   {{0, 1}, {1, 0}}},
                                         // By number, not by name: 2 before 10.
                                         ChainCase{"SetInOrderOfNumbers",
                                                   {"1.raw", "2.raw", "10.raw"},
                                                   {"--set", "PICTURES"},
                                                   {{0, 1}, {1, 2}}},
                                         ChainCase{"SetThereAndBack",
                                                   {"01.raw", "02.raw", "03.raw", "04.raw"},
                                                   {"--set", "PICTURES", "--there-and-back"},
                                                   {{0, 1}, {1, 2}, {2, 3}, {3, 0}}}),
                         [](const auto& info) { return info.param.name; });

// Between two transitions the screen rests as long as the final screen does, and a looping
// animation ends on the screen it began with.
TEST(Chain, HoldsBetweenTransitionsAsSet) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  WritePicture(folder / "pic2.raw", FirstPalette(), SecondPixels());  // the pair's one palette
  const std::vector<std::string> common{
      "-C", folder.path().string(), "--every", "pass", "--first-hold", "0.5", "--hold", "1.5"};
  std::vector<std::string> one = common, both = common;
  one.insert(one.end(), {"-o", folder / "one.webp", "100"});
  both.insert(both.end(), {"-o", folder / "both.webp", "--there-and-back", "100"});
  ASSERT_EQ(RunRecorder(one).exit_code, 0);
  ASSERT_EQ(RunRecorder(both).exit_code, 0);
  const WebpMovie there = ReadWebp(folder / "one.webp");
  const WebpMovie back = ReadWebp(folder / "both.webp");

  ASSERT_EQ(there.screens.size(), 4u);
  ASSERT_EQ(back.screens.size(), 7u);
  const int final_ms = there.screens[3].start_ms;
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(back.screens[k].start_ms, there.screens[k].start_ms) << k;
  }
  for (size_t k = 1; k < 4; ++k) {
    // The way back's passes at their times in a run of their own, after the hold.
    const int due = final_ms + 1500 + there.screens[k].start_ms - 500;
    EXPECT_LE(std::abs(back.screens[k + 3].start_ms - due), 1) << k;
  }
  EXPECT_EQ(back.screens.back().end_ms - back.screens.back().start_ms, 1500);
  EXPECT_EQ(back.screens.back().rgb, back.screens.front().rgb);
  EXPECT_EQ(back.screens[3].rgb, there.screens.back().rgb);
}

// Where the bells start ringing in a video's sound, in seconds: each onset after a second of
// silence or more (the four bells of one run come 0.03 s apart).
std::vector<double> BellOnsets(const VideoFile& video) {
  std::vector<double> onsets;
  double last_sound = -10;
  for (size_t k = 0; k < video.audio.size(); ++k) {
    if (std::abs(video.audio[k]) < 0.1f) continue;
    const double at = static_cast<double>(k) / video.sample_rate;
    if (at - last_sound > 1) onsets.push_back(at);
    last_sound = at;
  }
  return onsets;
}

// A video rings each run's bells as that run's final screen appears.
TEST(Chain, EachRunsBellsAtItsOwnEnd) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const std::vector<std::string> common{
      "-C", folder.path().string(), "--size", "320x240", "--first-hold", "1", "--hold", "2"};
  std::vector<std::string> one = common, both = common;
  one.insert(one.end(), {"-o", folder / "one.mp4", "100"});
  both.insert(both.end(), {"-o", folder / "both.mp4", "--there-and-back", "100"});
  ASSERT_EQ(RunRecorder(one).exit_code, 0);
  ASSERT_EQ(RunRecorder(both).exit_code, 0);
  const std::vector<double> there = BellOnsets(ReadVideo(folder / "one.mp4"));
  const std::vector<double> back = BellOnsets(ReadVideo(folder / "both.mp4"));
  ASSERT_EQ(there.size(), 1u);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_NEAR(back[0], there[0], 0.02);
  // The sweep back ends a hold and a sweep later: the sweep is the first onset less the first hold.
  EXPECT_NEAR(back[1], there[0] + 2 + (there[0] - 1), 0.03);
}

}  // namespace
}  // namespace record_test
