// Animated GIFs: timing, exact colours, changed rectangles, colour-table changes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <numeric>

#include "tests/record/record_test_support.h"
#include "tests/support/gif_reader.h"
#include "tools/record/animation_sink.h"
#include "tools/record/gif/gif_encoder.h"
#include "tools/record/gif/gif_maker.h"

namespace record_test {
namespace {

using testing_support::GifMovie;
using testing_support::ReadGif;

std::vector<int> Delays(const GifMovie& movie) {
  std::vector<int> delays;
  for (const auto& screen : movie.screens) delays.push_back(screen.delay_cs);
  return delays;
}

GifMovie Record(const ScratchFolder& folder, std::vector<std::string> args) {
  const std::string out = folder / "run.gif";
  args.insert(args.begin(), {"-C", folder.path().string(), "-o", out});
  const ToolRun result = RunRecorder(args);
  EXPECT_EQ(result.exit_code, 0) << result.error_output;
  EXPECT_EQ(result.error_output, "");
  return ReadGif(out);
}

struct TimingCase {
  std::string name;
  std::vector<std::string> args;
  std::vector<int> delays;
};

class Timing : public testing::TestWithParam<TimingCase> {};

// A pass takes 0.247168 s on the emulated clock.
TEST_P(Timing, DelaysFollowTheEmulatedClock) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  EXPECT_EQ(Delays(Record(folder, GetParam().args)), GetParam().delays);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Timing,
    testing::Values(
        // Ticks at 0, 0.1, 0.2 s, and at 0.3 s the final screen, held; the first picture rests
        // for a second before the sweep.
        TimingCase{"TenFps", {"--fps", "10", "--hold", "1", "256"}, {110, 10, 10, 100}},
        // Twice as fast: the pass lasts 0.123584 s of real time.
        TimingCase{"DoubleSpeed",
                   {"--fps", "10", "--speed", "2", "--first-hold", "0.5", "--hold", "0.5", "256"},
                   {60, 10, 50}},
        TimingCase{"HalfSpeed",
                   {"--fps", "4", "--speed", "0.5", "--first-hold", "0", "256"},
                   {25, 25, 200}},
        // Passes end at 24.7, 49.4 and 74.2 cs: rounded from the start, not delay by delay.
        TimingCase{"Passes",
                   {"--every", "pass", "--first-hold", "0", "--hold", "3", "100"},
                   {25, 24, 25, 300}}),
    [](const testing::TestParamInfo<TimingCase>& info) { return info.param.name; });

TEST(Timing, SquaresShorterThanTwoCentisecondsMergeWithoutDrift) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const std::vector<int> delays =
      Delays(Record(folder, {"--every", "square", "--first-hold", "0", "--hold", "0", "256"}));
  ASSERT_GT(delays.size(), 5u);
  for (size_t n = 0; n + 1 < delays.size(); ++n) EXPECT_GE(delays[n], 2) << "image " << n;
  // The last square ends at 24.7 cs. The screens of the last 2 cs before it merge into one, which
  // may start up to 2 cs early; the error never adds up. The hold is 0 here.
  const int total = std::accumulate(delays.begin(), delays.end(), 0);
  EXPECT_GE(total, 23);
  EXPECT_LE(total, 25);
  EXPECT_EQ(delays.back(), 0);
}

TEST(Timing, ThirtyFpsStaysOnItsGrid) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const std::vector<int> delays = Delays(Record(folder, {"--fps", "30", "--first-hold", "0"}));
  // Sixteen passes take 3.954688 s; tick 119 (3.967 s, 397 cs) is the first after the end.
  int start = 0;
  for (size_t n = 0; n + 1 < delays.size(); ++n) {
    start += delays[n];
    const int tick = (start * 30 + 50) / 100;
    EXPECT_EQ(start, (tick * 200 / 30 + 1) / 2) << "image " << n + 1 << " starts off the grid";
  }
  EXPECT_EQ(start, 397);
  EXPECT_EQ(delays.back(), 200);
}

struct ExactCase {
  std::string name;
  std::vector<std::string> args;
  int width, height;
  std::string band = "100";
  // The first picture's 256 entries repeat its first seven colours: the sweep then changes the
  // numbers of many pixels and not their colours, which the images may draw or leave.
  bool repeats = false;
};

class Exact : public testing::TestWithParam<ExactCase> {};

// Every GIF frame, decoded, shows exactly what the screen showed at its time.
TEST_P(Exact, EveryFrameEqualsTheScreen) {
  const auto& [name, size_args, width, height, band, repeats] = GetParam();
  const int scale = width / 320;
  ScratchFolder folder;
  WriteTestPictures(folder);
  Palette8 first_palette = FirstPalette();
  if (repeats) {
    for (size_t k = 7 * 3; k < first_palette.size(); ++k) first_palette[k] = first_palette[k % 21];
    WritePicture(folder / "pic1.raw", first_palette, FirstPixels());
  }
  const std::string raw = folder / "raw";
  std::filesystem::create_directory(raw);
  ASSERT_EQ(RunRecorder({"-C", folder.path().string(), "-o", raw, band}).exit_code, 0);
  std::vector<std::string> args{band, "--first-hold", "0"};
  args.insert(args.end(), size_args.begin(), size_args.end());
  const GifMovie movie = Record(folder, args);
  ASSERT_EQ(movie.width, width);
  ASSERT_EQ(movie.height, height);
  EXPECT_EQ(movie.loop, 0);
  // Every 1/50 s the screen changed, though not always a colour where the table repeats some.
  if (repeats) {
    EXPECT_LE(movie.screens.size(), FileNames(raw).size());
  } else {
    EXPECT_EQ(movie.screens.size(), FileNames(raw).size());
  }

  int shown = -1, shown_until = 0;
  const std::vector<std::string> frames = FileNames(raw);
  for (size_t k = 0; k < frames.size(); ++k) {
    const int at_cs = static_cast<int>(2 * k);
    while (at_cs >= shown_until)
      shown_until += movie.screens[static_cast<size_t>(++shown)].delay_cs;
    const RawFrame frame = ReadRawFrame(raw + "/" + frames[k]);
    const std::vector<uint8_t> screen = Rgb(frame.palette, frame.pixels);
    const std::vector<uint8_t>& gif = movie.screens[static_cast<size_t>(shown)].rgb;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t from = static_cast<size_t>((y * 200 / height) * 320 + x / scale) * 3;
        const size_t to = static_cast<size_t>(y * width + x) * 3;
        ASSERT_TRUE(std::equal(&gif[to], &gif[to + 3], &screen[from]))
            << frames[k] << " at " << x << "," << y;
      }
    }
  }
  // The last frame is the final screen: the second picture in the first picture's colours.
  EXPECT_EQ(movie.screens.back().rgb.size(), static_cast<size_t>(width * height * 3));
  if (height == 200) {
    EXPECT_EQ(movie.screens.back().rgb, Rgb(AsShown(first_palette), SecondPixels()));
  }
  // Only the first image is whole. Wide bands draw many colours in each image, which number
  // cheapest by the global table; narrow ones draw a few, which the plan gives a table of their
  // own where the global one cannot number them all low.
  size_t own_tables = 0;
  for (size_t n = 1; n < movie.screens.size(); ++n) {
    EXPECT_GE(movie.screens[n].transparent, 0);
    own_tables += movie.screens[n].local_colours;
  }
  if (repeats) {
    // Seven colours number low in any table.
  } else if (band == "100") {
    EXPECT_EQ(own_tables, 0u);
  } else {
    EXPECT_GT(own_tables, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Exact,
    testing::Values(ExactCase{"AsStored", {"--raw"}, 320, 200},
                    ExactCase{"FourByThree", {}, 640, 480},
                    ExactCase{"Smallest", {"--size", "320x240"}, 320, 240},
                    ExactCase{"ScaledAndStretched", {"--scale", "2", "--aspect"}, 640, 480},
                    ExactCase{"ThreeWide", {"--scale", "3"}, 960, 600},
                    ExactCase{"ScaledOnce", {"--scale", "1"}, 320, 200},
                    ExactCase{"NarrowBands", {"--raw"}, 320, 200, "4"},
                    ExactCase{"RepeatedColours", {"--raw"}, 320, 200, "4", true},
                    ExactCase{"RepeatedColoursFourByThree", {}, 640, 480, "16", true}),
    [](const testing::TestParamInfo<ExactCase>& info) { return info.param.name; });

TEST(Gif, SameInputSameBytesAndLoopCount) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  auto bytes_of = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args{"-C", folder.path().string(), "-o", folder / "run.gif"};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(RunRecorder(args).exit_code, 0);
    std::ifstream in(folder / "run.gif", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes_of({}), bytes_of({}));
  bytes_of({"--loop", "3"});
  EXPECT_EQ(ReadGif(folder / "run.gif").loop, 3);
}

// The sink on its own, with screens made up for the purpose.
class Sink : public testing::Test {
 protected:
  static record::Frame Screen(const Palette8& palette, uint8_t fill) {
    record::Frame frame;
    frame.palette = palette;
    frame.pixels.fill(fill);
    return frame;
  }

  GifMovie Write(const std::vector<record::Frame>& frames) {
    const std::string path = folder_ / "sink.gif";
    record::AnimationSink<record::GifMaker> sink(path, record::Geometry::Raw(), 0, 100);
    for (size_t n = 0; n < frames.size(); ++n) {
      sink.Add(frames[n], static_cast<int64_t>(n) * 100'000'000);  // 10 cs apart
    }
    sink.Finish();
    return ReadGif(path);
  }

  static void ExpectShows(const GifMovie& movie, const std::vector<record::Frame>& frames) {
    ASSERT_EQ(movie.screens.size(), frames.size());
    for (size_t n = 0; n < frames.size(); ++n) {
      Palette8 palette;
      std::copy(frames[n].palette.begin(), frames[n].palette.end(), palette.begin());
      const Pixels pixels(frames[n].pixels.begin(), frames[n].pixels.end());
      EXPECT_EQ(movie.screens[n].rgb, Rgb(palette, pixels)) << "image " << n;
    }
  }

  ScratchFolder folder_;
};

TEST_F(Sink, ColourTableChangeShowsOnTheWholeScreen) {
  // Same indices, other colours, then a few pixels change under the new table.
  std::vector<record::Frame> frames{Screen(FirstPalette(), 7), Screen(SecondPalette(), 7),
                                    Screen(SecondPalette(), 7)};
  for (int x = 0; x < 10; ++x) frames[2].pixels[static_cast<size_t>(50 * 320 + x)] = 9;
  const GifMovie movie = Write(frames);
  ExpectShows(movie, frames);
  EXPECT_EQ(movie.screens[1].width * movie.screens[1].height, 320 * 200);
}

TEST_F(Sink, MoreThan256ColoursGetATableOfTheirOwn) {
  // Two tables of 256 colours each, none shared: one global table cannot hold them all.
  record::Frame first = Screen(FirstPalette(), 0), second = Screen(SecondPalette(), 0);
  for (int i = 0; i < 320 * 200; ++i) {
    first.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    second.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 3);
  }
  const std::vector<record::Frame> frames{first, second};
  const GifMovie movie = Write(frames);
  ExpectShows(movie, frames);
  EXPECT_NE(movie.screens[0].local_colours, movie.screens[1].local_colours);
}

TEST_F(Sink, AllColoursChangedLeaveNoneForTransparency) {
  // Row 100 takes all 256 colours; rows 101 (unchanged) and 102 (one pixel) widen the rectangle.
  record::Frame before = Screen(FirstPalette(), 1);
  for (int x = 0; x < 256; ++x)
    before.pixels[static_cast<size_t>(100 * 320 + x)] = static_cast<uint8_t>(x + 1);
  record::Frame after = before;
  for (int x = 0; x < 256; ++x)
    after.pixels[static_cast<size_t>(100 * 320 + x)] = static_cast<uint8_t>(x);
  after.pixels[102 * 320] = 2;
  const std::vector<record::Frame> frames{before, after};
  const GifMovie movie = Write(frames);
  ExpectShows(movie, frames);
  EXPECT_EQ(movie.screens[1].transparent, -1);
  EXPECT_EQ(movie.screens[1].height, 3);
}

TEST_F(Sink, OnlyTheChangedRectangle) {
  std::vector<record::Frame> frames{Screen(FirstPalette(), 3), Screen(FirstPalette(), 3)};
  frames[1].pixels[static_cast<size_t>(20 * 320 + 30)] = 4;
  frames[1].pixels[static_cast<size_t>(60 * 320 + 10)] = 5;
  const GifMovie movie = Write(frames);
  ExpectShows(movie, frames);
  const auto& image = movie.screens[1];
  EXPECT_EQ((std::array{image.left, image.top, image.width, image.height}),
            (std::array{10, 20, 21, 41}));
  EXPECT_GE(image.transparent, 0);
  EXPECT_EQ(Delays(movie), (std::vector<int>{10, 100}));
}

// Under a table whose entries 7 and 8 are one colour, and whose entry 200 no pixel uses, the
// images draw what a viewer sees change, not what the indices do: a screen that changes no
// colour makes no image, and its time goes to the image before.
TEST_F(Sink, OnlyColoursAViewerSeesChangeAreDrawn) {
  Palette8 twice = FirstPalette();
  std::copy_n(&twice[7 * 3], 3, &twice[8 * 3]);
  Palette8 unused_changed = twice;
  unused_changed[200 * 3] ^= 0x40;
  const auto screen = [](const Palette8& palette, uint8_t fill, bool dot) {
    record::Frame frame = Screen(palette, fill);
    if (dot) frame.pixels[static_cast<size_t>(20 * 320 + 30)] = 9;
    return frame;
  };
  struct Case {
    std::string name;
    std::vector<record::Frame> frames;
    std::vector<size_t> shown;  // the frame each image shows
    std::vector<int> delays;
  };
  const std::vector<Case> cases{
      {"AnotherIndexOfTheSameColour",
       {screen(twice, 7, false), screen(twice, 8, true)},
       {0, 1},
       {10, 100}},
      {"NoColourChanges",
       {screen(twice, 7, false), screen(twice, 8, false), screen(twice, 8, true)},
       {0, 2},
       {20, 100}},
      {"AnUnusedEntryChanges",
       {screen(twice, 7, false), screen(unused_changed, 7, false), screen(twice, 7, true)},
       {0, 2},
       {20, 100}},
      {"TheFinalScreenChangesNoColour",
       {screen(twice, 7, false), screen(twice, 7, true), screen(twice, 8, true)},
       {0, 1},
       {10, 110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GifMovie movie = Write(c.frames);
    ASSERT_EQ(movie.screens.size(), c.shown.size());
    EXPECT_EQ(Delays(movie), c.delays);
    for (size_t n = 0; n < c.shown.size(); ++n) {
      const record::Frame& frame = c.frames[c.shown[n]];
      Palette8 palette;
      std::copy(frame.palette.begin(), frame.palette.end(), palette.begin());
      EXPECT_EQ(movie.screens[n].rgb,
                Rgb(palette, Pixels(frame.pixels.begin(), frame.pixels.end())))
          << "image " << n;
    }
    // Only the pixel whose colour changed is drawn.
    const auto& last = movie.screens.back();
    EXPECT_EQ((std::array{last.left, last.top, last.width, last.height}),
              (std::array{30, 20, 1, 1}));
  }
}

// A delay field holds 655.35 s: the time of a screen that changes no colour goes to the image
// before up to that, and the rest to an image that draws nothing.
TEST_F(Sink, TimeBeyondOneDelayFieldGoesOnInAnEmptyImage) {
  Palette8 twice = FirstPalette();
  std::copy_n(&twice[7 * 3], 3, &twice[8 * 3]);
  record::GifEncoder encoder(record::Geometry::Raw(), 0, {});
  encoder.Put(Screen(twice, 7), 60000);
  encoder.Put(Screen(twice, 8), 10000);
  const std::string path = folder_ / "long.gif";
  std::ofstream(path, std::ios::binary) << encoder.Close();
  EXPECT_EQ(Delays(ReadGif(path)), (std::vector<int>{65535, 4465}));
}

// The LZW code size of each image in a GIF file, walking its blocks.
std::vector<int> CodeSizes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(bytes.at(at)); };
  const auto table = [&](uint8_t flags) { return flags & 0x80 ? 3 * (2u << (flags & 7)) : 0u; };
  const auto skip_blocks = [&](size_t at) {
    while (byte(at) != 0) at += byte(at) + 1u;
    return at + 1;
  };
  std::vector<int> sizes;
  for (size_t at = 13 + table(byte(10)); byte(at) != ';';) {
    if (byte(at) == '!') {
      at = skip_blocks(at + 2);
    } else {
      at += 10 + table(byte(at + 9));
      sizes.push_back(byte(at));
      at = skip_blocks(at + 1);
    }
  }
  return sizes;
}

TEST_F(Sink, AnImageWhoseNumbersFitSevenBitsTakesSevenBitCodes) {
  // The first screen shows all 256 colours; the second draws a hundred of them on every other
  // pixel of a band, so the pixels left as they were, between, have colours of every number.
  record::Frame before = Screen(FirstPalette(), 0);
  for (int i = 0; i < 320 * 200; ++i) {
    before.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 320 + i / 320);
  }
  record::Frame after = before;
  for (int y = 10; y < 20; ++y) {
    for (int x = 0; x < 200; x += 2) {
      after.pixels[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>(x / 2);
    }
  }
  const std::vector<record::Frame> frames{before, after};
  const GifMovie movie = Write(frames);
  ExpectShows(movie, frames);
  EXPECT_FALSE(movie.screens[1].local_colours);
  EXPECT_EQ(CodeSizes(folder_ / "sink.gif"), (std::vector<int>{8, 7}));
}

}  // namespace
}  // namespace record_test
