// Sets of photos: one palette for all, dark to light, each picture named by its place.
#include <gtest/gtest.h>

#include <set>

#include "tests/raw/tool_support.h"
#include "tests/support/temp_folder.h"
#include "tools/raw/encode/set_names.h"

namespace {

using raw_testing::Paint;
using raw_testing::Psnr;
using raw_testing::ReadRaw;
using raw_testing::RgbPicture;
using raw_testing::RunTool;
using raw_testing::Shown;

// One expectation for SetPictureName: the index counted from zero, the number of pictures in the
// set, and the name that index must get.
struct NameCase {
  size_t index, count;
  const char* name;
};

// The name is the index plus one, padded with zeros to two digits or to the digits of the count:
// 11 of 12 gives "12.raw", while 0 of 100 gives "001.raw". Every name made must also be recognised
// by IsSetPictureName.
TEST(SetNames, TwoDigitsOrAsManyAsTheLastNeeds) {
  for (const NameCase& c :
       {NameCase{0, 2, "01.raw"}, NameCase{11, 12, "12.raw"}, NameCase{98, 99, "99.raw"},
        NameCase{0, 100, "001.raw"}, NameCase{99, 100, "100.raw"}}) {
    EXPECT_EQ(raw::SetPictureName(c.index, c.count), c.name) << c.index << " of " << c.count;
    EXPECT_TRUE(raw::IsSetPictureName(c.name));
  }
  // These must not be recognised: another stem, an empty stem, an upper-case ending, a trailing
  // tilde, a letter among the digits, and another extension.
  for (const char* other : {"pic1.raw", ".raw", "01.RAW", "01.raw~", "1a.raw", "01.png"}) {
    EXPECT_FALSE(raw::IsSetPictureName(other)) << other;
  }
}

// Four pictures of different hues: each keeps its place, all through one palette that runs dark
// to light and serves every one of them.
TEST(Set, OnePaletteForAllInTheOrderGiven) {
  // Each source is painted at 320 x 200. Under "--fit stretch" the shown picture then has the same
  // size, so Psnr compares them pixel for pixel.
  testing_support::TempFolder folder;
  const std::vector<RgbPicture> sources = {
      Paint(320, 200,
            [](int x, int y) {
              return raw::Rgb8{static_cast<uint8_t>(55 + x * 200 / 319),
                               static_cast<uint8_t>(y * 120 / 199), 20};
            }),
      Paint(320, 200,
            [](int x, int y) {
              return raw::Rgb8{10, static_cast<uint8_t>(y * 200 / 199),
                               static_cast<uint8_t>(80 + x * 175 / 319)};
            }),
      Paint(320, 200,
            [](int x, int y) {
              // x + y reaches at most 319 + 199 = 518, so the grey runs from 0 at the top left to
              // 255 at the bottom right.
              const auto v = static_cast<uint8_t>((x + y) * 255 / 518);
              return raw::Rgb8{v, v, v};
            }),
      Paint(320, 200,
            [](int x, int y) {
              return raw::Rgb8{static_cast<uint8_t>(200 - y / 2), 40,
                               static_cast<uint8_t>(120 + x / 4)};
            }),
  };
  // The words are "set", then each photo in order, then the output folder and the fit. The order
  // given here is the order the names must keep.
  std::vector<std::string> words = {"set"};
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::string name = "photo" + std::to_string(i) + ".png";
    raw_testing::WritePng(folder.path() / name, sources[i]);
    words.push_back(name);
  }
  words.insert(words.end(), {"-o", "made/set", "--fit", "stretch"});
  const raw_testing::ToolRun run = RunTool(words, folder.path());
  ASSERT_EQ(run.exit_code, 0) << run.error_output;

  // The folder must hold exactly four files, named by place alone, with no name taken from a
  // photo.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "made/set")) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"01.raw", "02.raw", "03.raw", "04.raw"}));
  // The first picture's 768 palette bytes are the reference that every picture must carry
  // unchanged.
  const raw::RawPicture first = ReadRaw(folder.path() / "made/set/01.raw");
  // SetPictureName(i, 4) gives "01.raw" to "04.raw", so picture i is read back against source i.
  for (size_t i = 0; i < sources.size(); ++i) {
    const raw::RawPicture picture =
        ReadRaw(folder.path() / "made/set" / raw::SetPictureName(i, sources.size()));
    EXPECT_EQ(picture.palette, first.palette) << i;
    // Its own photo, not another's: each source is far from the others.
    EXPECT_GT(Psnr(sources[i], Shown(picture)), 33.0) << i;
  }
  // Every pair of neighbouring entries, across all 256, must be dark to light.
  for (size_t i = 1; i < 256; ++i) {
    EXPECT_LE(raw::Luminance(raw::ColourAt(first.palette, i - 1)),
              raw::Luminance(raw::ColourAt(first.palette, i)))
        << i;
  }
}

// Two photos as a set are the pair: the same core makes both.
TEST(Set, OfTwoIsThePairsBytes) {
  // The two photos differ in size (90 x 70 and 50 x 80), so "contain" places each one differently.
  // Equal bytes then mean the set and the pair treat each photo the same.
  testing_support::TempFolder folder;
  raw_testing::WritePng(folder.path() / "a.png", Paint(90, 70, [](int x, int y) {
                          return raw::Rgb8{static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 3),
                                           static_cast<uint8_t>(x + y)};
                        }));
  raw_testing::WritePng(
      folder.path() / "b.png", Paint(50, 80, [](int x, int y) {
        return raw::Rgb8{static_cast<uint8_t>(250 - y), static_cast<uint8_t>(x * 4), 60};
      }));
  ASSERT_EQ(RunTool({"pair", "a.png", "b.png", "-o", "pair", "--fit", "contain"}, folder.path())
                .exit_code,
            0);
  ASSERT_EQ(
      RunTool({"set", "a.png", "b.png", "-o", "set", "--fit", "contain"}, folder.path()).exit_code,
      0);
  EXPECT_EQ(raw_testing::ReadBytes(folder.path() / "set/01.raw"),
            raw_testing::ReadBytes(folder.path() / "pair/pic1.raw"));
  EXPECT_EQ(raw_testing::ReadBytes(folder.path() / "set/02.raw"),
            raw_testing::ReadBytes(folder.path() / "pair/pic2.raw"));
}

// A set made again over itself replaces its own pictures; files of other names stay.
TEST(Set, MadeAgainOverItself) {
  // notes.txt is written before either run and must outlive both.
  testing_support::TempFolder folder;
  raw_testing::WritePng(folder.path() / "a.png", Paint(40, 30, [](int x, int) {
                          return raw::Rgb8{static_cast<uint8_t>(x), 9, 9};
                        }));
  std::filesystem::create_directory(folder.path() / "out");
  folder.Write("out/notes.txt", {'k'});
  // The second run writes into a folder that already holds the first run's 01 to 03.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(RunTool({"set", "a.png", "a.png", "a.png", "-o", "out"}, folder.path()).exit_code, 0);
  }
  // Three pictures plus notes.txt give four entries. A second set of pictures, or any leftover
  // file, would raise the count.
  EXPECT_EQ(raw_testing::Snapshot(folder.path() / "out").size(), 4u);
}

// The photos of a set decode side by side; whichever fails, the set is refused with the line the
// first bad photo in the order given has when it is converted alone, whatever decoded beside it.
struct BadSetCase {
  // The case name, which also names the test.
  const char* name;
  // The photos in the order the set is given them.
  std::vector<std::string> photos;
  // The photo whose solo error line the set must print.
  const char* first_bad;
};

class BadSet : public testing::TestWithParam<BadSetCase> {};

TEST_P(BadSet, RefusedWithTheFirstBadPhotosOwnLine) {
  const BadSetCase& c = GetParam();
  testing_support::TempFolder folder;
  // At 900 x 600 with varied colour, each encoded file is large, so cutting it in half still
  // leaves a sizeable start of the picture.
  const RgbPicture photo = Paint(900, 600, [](int x, int y) {
    return raw::Rgb8{static_cast<uint8_t>(x ^ y), static_cast<uint8_t>(x / 4),
                     static_cast<uint8_t>(y)};
  });
  raw_testing::WritePng(folder.path() / "good.png", photo);
  raw_testing::WriteImage(folder.path() / "good.jpg", photo);
  // cut.png and cut.jpg hold the first half of the bytes of good.png and good.jpg, each keeping
  // its extension.
  for (const char* name : {"good.png", "good.jpg"}) {
    std::vector<uint8_t> bytes = raw_testing::ReadBytes(folder.path() / name);
    bytes.resize(bytes.size() / 2);
    folder.Write(std::string("cut") + std::filesystem::path(name).extension().string(), bytes);
  }
  // text.png carries a PNG name over plain text.
  folder.Write("text.png", {'h', 'e', 'l', 'l', 'o', '\n'});
  // The expected line comes from the tool converting the bad photo alone, so the test does not fix
  // the wording. That solo run must itself be refused with exit code 2.
  const raw_testing::ToolRun alone = RunTool({"to-raw", c.first_bad, "alone.raw"}, folder.path());
  ASSERT_EQ(alone.exit_code, 2);
  std::vector<std::string> words{"set"};
  words.insert(words.end(), c.photos.begin(), c.photos.end());
  words.insert(words.end(), {"-o", "set"});
  const raw_testing::ToolRun run = RunTool(words, folder.path());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.error_output, alone.error_output);
  // A refused set must not create its output folder at all.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "set"));
}

// In each case the first bad photo in order is expected, whatever kind of fault follows it. In
// NoImageBeforeCutOnes, text.png comes second and precedes both cut files, so its line is the one
// expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSet,
    testing::Values(
        BadSetCase{
            "CutPngBeforeCutJpeg", {"good.jpg", "cut.png", "cut.jpg", "good.png"}, "cut.png"},
        BadSetCase{"CutJpegBeforeCutPng", {"cut.jpg", "cut.png", "good.jpg"}, "cut.jpg"},
        BadSetCase{
            "LastOfMany", {"good.jpg", "good.png", "good.jpg", "good.png", "cut.png"}, "cut.png"},
        BadSetCase{
            "NoImageBeforeCutOnes", {"good.png", "text.png", "cut.png", "cut.jpg"}, "text.png"}),
    [](const testing::TestParamInfo<BadSetCase>& info) { return std::string(info.param.name); });

}  // namespace
