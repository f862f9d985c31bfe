// The recorder run as a user runs it: frames in a folder, PNG, errors, progress.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/record/record_test_support.h"

namespace record_test {
namespace {

// Runs the recorder as a user would, over a scratch folder holding the two test pictures, and
// checks what it leaves behind. Covered are raw frames after each pass, the final screen as a
// paletted PNG at each output size, PNG frames stretched to four by three, the progress bar on a
// terminal, missing pictures, rejected command lines and output folders that do not yet exist.
// Every test builds a command line, calls RunRecorder, then reads the files or error output back.
// ReadBytes and Split are small helpers for the checks below.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Splits on runs of white space, so an empty string gives no words at all; the "" case below
// therefore runs with no band width given.
std::vector<std::string> Split(const std::string& words) {
  std::istringstream in(words);
  std::vector<std::string> split;
  for (std::string word; in >> word;) split.push_back(word);
  return split;
}

// The cases expect a band width of 16 for no number, for "-8" and for "8 9", and one more frame
// than passes. With width 100 there are three passes, because two bands reach only index 200.
struct PassCase {
  std::string words;  // the program's command line after its name
  int range;          // the band width the program runs with
  int passes;
};

class PassFrames : public testing::TestWithParam<PassCase> {};

TEST_P(PassFrames, OneRawFrameBeforeThePassesAndOneAfterEach) {
  const PassCase& c = GetParam();
  ScratchFolder folder;
  WriteTestPictures(folder);
  const std::string out = folder / "frames";
  std::filesystem::create_directory(out);
  // The "--" ends the options, so a word such as "-8" reaches the program as a number rather than
  // as an unknown option.
  std::vector<std::string> args{"-C", folder.path().string(), "-o", out, "--every", "pass", "--"};
  for (const std::string& word : Split(c.words)) args.push_back(word);
  const ToolRun result = RunRecorder(args);
  ASSERT_EQ(result.exit_code, 0) << result.error_output;
  EXPECT_EQ(result.error_output, "");

  std::vector<std::string> expected;
  // Frame names run from frame-0000 to frame-NNNN with four digits, passes + 1 of them, and the
  // folder must hold exactly these names in this order.
  for (int n = 0; n <= c.passes; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.raw", n);
    expected.push_back(name);
  }
  ASSERT_EQ(FileNames(out), expected);

  // Before the first pass the screen is the first picture; after the pass with band start j
  // every pixel whose second-picture index is at most j + width shows it.
  const Pixels first = FirstPixels(), second = SecondPixels();
  for (int n = 0; n <= c.passes; ++n) {
    const RawFrame frame = ReadRawFrame(out + "/" + expected[static_cast<size_t>(n)]);
    // Every raw frame is expected to begin with 32 zero bytes, and its palette is the first
    // picture's as AsShown renders it.
    EXPECT_EQ(frame.header, std::vector<uint8_t>(32, 0));
    EXPECT_EQ(frame.palette, AsShown(FirstPalette()));
    // For n ≥ 1 this works out to n * range. With width 100, frame 1 shows second-picture indices
    // up to 100, frame 2 up to 200 and frame 3 up to 300, which is all of them. Frame 0 uses -1,
    // so no index qualifies.
    const int revealed_up_to = n == 0 ? -1 : (n - 1) * c.range + c.range;
    Pixels want(kPixels);
    for (int i = 0; i < kPixels; ++i) want[i] = second[i] <= revealed_up_to ? second[i] : first[i];
    ASSERT_EQ(frame.pixels, want) << "frame " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, PassFrames,
                         testing::Values(PassCase{"100", 100, 3}, PassCase{"", 16, 16},
                                         PassCase{"256", 256, 1}, PassCase{"-8", 16, 16},
                                         PassCase{"8 9", 16, 16}));

struct FinalPngCase {
  std::string name;
  std::vector<std::string> args;
  int width, height;
  bool states_pixel_shape;
};

class FinalPng : public testing::TestWithParam<FinalPngCase> {};

// The expected pixels are the second picture sampled at the nearest stored pixel. Output row y
// reads stored row y * 200 / height and column x reads x * 320 / width. At 640x480, row 479 reads
// row 199 and column 639 reads column 319.
TEST_P(FinalPng, FinalScreenAsIndexedImageWithTheColourTable) {
  const FinalPngCase& c = GetParam();
  ScratchFolder folder;
  WriteTestPictures(folder);
  std::vector<std::string> args{"-C", folder.path().string(), "-o", folder / "final.png"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ToolRun result = RunRecorder(args);
  ASSERT_EQ(result.exit_code, 0) << result.error_output;
  const testing_support::PngContents png = ReadPng(folder / "final.png");
  ASSERT_EQ(png.width, c.width);
  ASSERT_EQ(png.height, c.height);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, 3);  // palette
  const Palette8 shown = AsShown(FirstPalette());
  EXPECT_EQ(png.palette, std::vector<uint8_t>(shown.begin(), shown.end()));
  const Pixels second = SecondPixels();
  Pixels want;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x)
      want.push_back(second[y * 200 / c.height * 320 + x * 320 / c.width]);
  }
  EXPECT_EQ(png.pixels, want);
  // A pixel of the screen as stored is 5 wide by 6 tall: 6 across take the room of 5 down.
  EXPECT_EQ(std::pair(png.pixels_per_unit_x, png.pixels_per_unit_y),
            c.states_pixel_shape ? std::pair(6, 5) : std::pair(0, 0));
}

// With no size option the output is 640x480 and no pixel shape is stored. --raw and --scale keep
// the stored 320x200 shape, scaled, and record the 6:5 pixel shape; --size gives exactly the size
// asked for.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FinalPng,
    testing::Values(FinalPngCase{"FourByThree", {}, 640, 480, false},
                    FinalPngCase{"AsStored", {"--raw"}, 320, 200, true},
                    FinalPngCase{"Given", {"--size", "960x720"}, 960, 720, false},
                    FinalPngCase{"Scaled", {"--scale", "2"}, 640, 400, true},
                    FinalPngCase{"ScaledOnce", {"--scale", "1"}, 320, 200, true}),
    [](const testing::TestParamInfo<FinalPngCase>& info) { return info.param.name; });

// With band width 256 there is a single pass, so only two frames are written: the first picture,
// then the second. --scale 2 doubles the width, so column x reads stored column x / 2.
TEST(Png, FramesInAFolderScaledToFourByThree) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const std::string out = folder / "frames";
  std::filesystem::create_directory(out);
  const ToolRun result = RunRecorder({"-C", folder.path().string(), "-o", out, "--every", "pass",
                                      "--format", "png", "--scale", "2", "--aspect", "256"});
  ASSERT_EQ(result.exit_code, 0) << result.error_output;
  ASSERT_EQ(FileNames(out), (std::vector<std::string>{"frame-0000.png", "frame-0001.png"}));

  const std::pair<std::string, Pixels> frames[] = {{"frame-0000.png", FirstPixels()},
                                                   {"frame-0001.png", SecondPixels()}};
  for (const auto& [name, screen] : frames) {
    const testing_support::PngContents png = ReadPng(out + "/" + name);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    // 200 rows stretched over 480: each screen row takes two or three output rows.
    int repeated_rows = 0;
    // Output row y reads stored row y * 200 / 480. A row counts as repeated when it maps to the
    // same stored row as the one above it.
    for (int y = 0; y < 480; ++y) {
      const int screen_y = y * 200 / 480;
      if (y > 0 && screen_y == (y - 1) * 200 / 480) ++repeated_rows;
      for (int x = 0; x < 640; ++x) {
        ASSERT_EQ(png.pixels[static_cast<size_t>(y * 640 + x)], screen[screen_y * 320 + x / 2])
            << name << " at " << x << "," << y;
      }
    }
    // 480 output rows cover 200 stored rows, so 480 - 200 = 280 rows repeat the row above them.
    EXPECT_EQ(repeated_rows, 280);
  }
}

// The second argument of RunRecorder asks for stderr on a terminal. A bar there redraws with '\r'
// and reaches 100%; with stderr redirected, nothing at all may be written to it.
TEST(Progress, BarOnlyWhenStderrIsATerminal) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const std::vector<std::string> args{"-C", folder.path().string(), "-o", folder / "run.gif"};
  const ToolRun on_terminal = RunRecorder(args, true);
  ASSERT_EQ(on_terminal.exit_code, 0) << on_terminal.error_output;
  EXPECT_NE(on_terminal.error_output.find('\r'), std::string::npos);
  EXPECT_NE(on_terminal.error_output.find("100%"), std::string::npos);

  const ToolRun redirected = RunRecorder(args);
  ASSERT_EQ(redirected.exit_code, 0);
  EXPECT_EQ(redirected.error_output, "");
}

// Each update of the bar stays on its line, however narrow the terminal: a line as wide as the
// terminal would wrap, and every update would scroll a line.
class ProgressWidth : public testing::TestWithParam<int> {};

// The third argument gives the terminal's width in columns. Each case checks every drawn line
// against that width, down to a terminal only 8 columns wide.
TEST_P(ProgressWidth, EveryUpdateNarrowerThanTheTerminal) {
  const int columns = GetParam();
  ScratchFolder folder;
  WriteTestPictures(folder);
  const ToolRun run =
      RunRecorder({"-C", folder.path().string(), "-o", folder / "run.gif"}, true, columns);
  ASSERT_EQ(run.exit_code, 0) << run.error_output;
  EXPECT_NE(run.error_output.find("100%"), std::string::npos) << run.error_output;
  // What the terminal shows: the clearing to the end of the line takes no room.
  std::string shown = run.error_output;
  // Each "\x1b[K" is three characters (escape, '[', 'K') and is removed before measuring, so only
  // printed characters count toward a line's width.
  for (size_t at; (at = shown.find("\x1b[K")) != std::string::npos;) shown.erase(at, 3);
  int updates = 0;
  std::string line;
  // The '\r' added at the end closes the final segment, so it is measured like the others even
  // when the output ends without a line break.
  for (const char c : shown + "\r") {
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    // Text between two carriage returns or line breaks is one redraw, and it must be strictly
    // narrower than the terminal, leaving the cursor's column free.
    EXPECT_LT(static_cast<int>(line.size()), columns) << '"' << line << '"';
    updates += !line.empty();
    line.clear();
  }
  // Empty segments, such as those between "\r\n", are not counted as updates; more than 10 real
  // redraws must appear.
  EXPECT_GT(updates, 10);
}

INSTANTIATE_TEST_SUITE_P(Columns, ProgressWidth, testing::Values(80, 40, 20, 8));

// A missing picture is no error, as for the program, but the person recording is told.
TEST(Pictures, MissingOnesAreReportedAndTheRunGoesOn) {
  // No pictures are written here, so both inputs are missing. The expected output is one line for
  // pic2 and then one for pic1, in that order, and the final PNG is still written.
  ScratchFolder folder;
  const ToolRun result = RunRecorder({"-C", folder.path().string(), "-o", folder / "final.png"});
  ASSERT_EQ(result.exit_code, 0) << result.error_output;
  const std::string tail =
      " (No such file or directory): nothing is loaded from it and the screen stays as it is\n";
  EXPECT_EQ(result.error_output, "bandsweep-record: cannot open \"" + folder / "pic2.raw" + "\"" +
                                     tail + "bandsweep-record: cannot open \"" +
                                     folder / "pic1.raw" + "\"" + tail);
  EXPECT_TRUE(std::filesystem::exists(folder / "final.png"));
}

struct BadCase {
  std::string name;
  std::vector<std::string> args;  // OUT, PICS, FILE stand for paths in the scratch folder
  std::string says;               // part of the message
};

class BadInput : public testing::TestWithParam<BadCase> {};

TEST_P(BadInput, OneLineExitTwoNothingWritten) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  // The out folder must still be empty after each failed run, which shows that nothing was written
  // before the error was reported.
  const std::string out = folder / "out";
  std::filesystem::create_directory(out);
  { std::ofstream(folder / "file") << "x"; }
  // A folder named as a GIF, and outputs that are other names of the pictures.
  std::filesystem::create_directory(folder / "taken.gif");
  // The link target is relative, so final.png resolves to pic1.raw beside it. run.webp shares
  // pic2.raw's file through a hard link, so a path comparison alone would not find the clash.
  std::filesystem::create_symlink("pic1.raw", folder / "final.png");
  std::filesystem::create_hard_link(folder / "pic2.raw", folder / "run.webp");
  // Both pictures' bytes are kept before the run and compared after it, so an output that
  // overwrote an input through either link would fail this test.
  const std::vector<std::string> pictures{ReadBytes(folder / "pic1.raw"),
                                          ReadBytes(folder / "pic2.raw")};
  std::vector<std::string> args;
  // Each placeholder is replaced at its first occurrence only. This is enough here, because no
  // argument names one placeholder twice.
  for (std::string arg : GetParam().args) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"OUT", out},
                                   {"PICS", folder.path().string()},
                                   {"FILE", folder / "file"}}) {
      if (const size_t at = arg.find(from); at != std::string::npos)
        arg.replace(at, from.size(), to);
    }
    args.push_back(arg);
  }
  // Cases that choose their own pictures with -C or --set are left as they are; every other case
  // gets the scratch folder as -C, placed first.
  if (std::find(args.begin(), args.end(), "-C") == args.end() &&
      std::find(args.begin(), args.end(), "--set") == args.end()) {
    args.insert(args.begin(), {"-C", folder.path().string()});
  }
  const ToolRun result = RunRecorder(args);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_TRUE(result.error_output.starts_with("bandsweep-record: ")) << result.error_output;
  // Exactly one line break means the message is a single line, with nothing else such as a
  // progress bar around it.
  EXPECT_EQ(std::count(result.error_output.begin(), result.error_output.end(), '\n'), 1)
      << result.error_output;
  EXPECT_NE(result.error_output.find(GetParam().says), std::string::npos) << result.error_output;
  EXPECT_EQ(FileNames(out), std::vector<std::string>{});
  EXPECT_EQ(FileNames(folder / "taken.gif"), std::vector<std::string>{});
  EXPECT_EQ(
      (std::vector<std::string>{ReadBytes(folder / "pic1.raw"), ReadBytes(folder / "pic2.raw")}),
      pictures);
}

// A missing output folder is made, with its parents, whatever the output.
class MissingFolder : public testing::TestWithParam<std::string> {};

TEST_P(MissingFolder, IsMadeWithItsParents) {
  ScratchFolder folder;
  WriteTestPictures(folder);
  const std::string out = folder / GetParam();
  // With band width 256 the run is one pass. For a frames folder the check is the first raw frame
  // inside it; otherwise it is the output file itself.
  const ToolRun result = RunRecorder({"-C", folder.path().string(), "-o", out, "256"});
  ASSERT_EQ(result.exit_code, 0) << result.error_output;
  EXPECT_EQ(result.error_output, "");
  EXPECT_TRUE(
      std::filesystem::exists(GetParam().ends_with("frames") ? out + "/frame-0000.raw" : out));
}

INSTANTIATE_TEST_SUITE_P(Outputs, MissingFolder,
                         testing::Values("new/deeper/frames", "new/deeper/run.gif",
                                         "new/final.png"));

// Each case needs exit code 2, one line starting "bandsweep-record: " that contains says, and
// nothing left in out or taken.gif. DurationBeyondThePace expects the speed's range in its
// message.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    testing::Values(
        BadCase{"NoOutput", {"100"}, "-o"},
        BadCase{"UnknownOption", {"-o", "OUT/a.gif", "--colour"}, "--colour"},
        BadCase{"MissingValue", {"-o", "OUT/a.gif", "--loop"}, "--loop"},
        BadCase{"BadEvery", {"-o", "OUT/a.gif", "--every", "frame"}, "frame"},
        BadCase{"GifFpsAbove50", {"-o", "OUT/a.gif", "--fps", "51"}, "50"},
        BadCase{"FpsZero", {"-o", "OUT", "--fps", "0"}, "--fps"},
        BadCase{"FpsNotANumber", {"-o", "OUT", "--fps", "25x"}, "25x"},
        BadCase{"SpeedZero", {"-o", "OUT/a.gif", "--speed", "0"}, "--speed"},
        BadCase{"SpeedWord", {"-o", "OUT/a.gif", "--speed", "max"}, "max"},
        BadCase{"SpeedTiny", {"-o", "OUT", "--speed", "1e-300"}, "from 0.01 to 1000"},
        BadCase{"SpeedHuge", {"-o", "OUT/a.gif", "--speed", "1001"}, "from 0.01 to 1000"},
        BadCase{"NegativeHold", {"-o", "OUT/a.gif", "--hold", "-1"}, "--hold"},
        BadCase{"LoopTooBig", {"-o", "OUT/a.gif", "--loop", "65536"}, "--loop"},
        BadCase{"ScaleZero", {"-o", "OUT/a.gif", "--scale", "0"}, "--scale"},
        BadCase{"SizeNotFourByThree", {"-o", "OUT/a.gif", "--size", "640x400"}, "640x400"},
        BadCase{"SizeNotWholePixels", {"-o", "OUT/a.gif", "--size", "400x300"}, "400x300"},
        BadCase{"SizeTooSmall", {"-o", "OUT/a.gif", "--size", "160x120"}, "160x120"},
        BadCase{"SizeTrailing", {"-o", "OUT/a.gif", "--size", "640x480!"}, "640x480!"},
        BadCase{"TwoSizes", {"-o", "OUT/a.gif", "--raw", "--size", "640x480"}, "--raw"},
        BadCase{"ScaleOnceAndSize",
                {"-o", "OUT/a.gif", "--scale", "1", "--size", "960x720"},
                "give one"},
        BadCase{"ScaleOnceAndRaw", {"-o", "OUT/a.png", "--scale", "1", "--raw"}, "give one"},
        BadCase{"SizedRawFrames", {"-o", "OUT", "--size", "640x480"}, "--format png"},
        BadCase{"WebpFpsAbove90", {"-o", "OUT/a.webp", "--fps", "91"}, "90"},
        BadCase{"NegativeFirstHold", {"-o", "OUT/a.webp", "--first-hold", "-1"}, "--first-hold"},
        BadCase{"UnknownEnding", {"-o", "OUT/run.avi"}, ".gif, .webp, .mp4 or .png"},
        BadCase{"ScaledRawFrames", {"-o", "OUT", "--scale", "2"}, "--format png"},
        BadCase{"FormatForGif", {"-o", "OUT/a.gif", "--format", "png"}, "--format"},
        BadCase{"FormatForMp4", {"-o", "OUT/a.mp4", "--format", "raw"}, "--format"},
        BadCase{"RawFormatForPng", {"-o", "OUT/a.png", "--format", "raw"}, "--format"},
        BadCase{"MissingPictureFolder", {"-C", "PICS/nowhere", "-o", "OUT/a.gif"}, "nowhere"},
        BadCase{"PngUnderAFile", {"-o", "FILE/a.png"}, "file"},
        BadCase{"FramesIntoAFile", {"-o", "FILE"}, "file"},
        BadCase{"GifThatIsAFolder", {"-o", "PICS/taken.gif"}, "is a folder"},
        BadCase{"PngLinkedToAPicture", {"-o", "PICS/final.png"}, "also an input"},
        BadCase{"WebpHardLinkedToAPicture", {"-o", "PICS/run.webp"}, "also an input"},
        BadCase{"SetAndFolder", {"-C", "PICS", "--set", "PICS", "-o", "OUT/a.gif"}, "give one"},
        BadCase{"SetOfNone", {"--set", "PICS", "-o", "OUT/a.gif"}, "holds 0 pictures"},
        BadCase{"MissingSet", {"--set", "PICS/nowhere", "-o", "OUT/a.gif"}, "nowhere"},
        BadCase{
            "DurationAndSpeed", {"-o", "OUT/a.gif", "--duration", "2", "--speed", "2"}, "give one"},
        BadCase{"DurationZero", {"-o", "OUT/a.gif", "--duration", "0"}, "--duration"},
        BadCase{"DurationBeyondThePace",
                {"-o", "OUT/a.gif", "--duration", "600", "256"},
                "from 0.01 to 1000"},
        BadCase{"UnknownFrame", {"-o", "OUT/a.gif", "--frame", "3:2"}, "3:2"},
        BadCase{"FrameWithRaw", {"-o", "OUT/a.png", "--frame", "1:1", "--raw"}, "--frame"},
        BadCase{"FramedRawFrames", {"-o", "OUT", "--frame", "1:1"}, "--format png"},
        BadCase{"SizeBeyondTheFrame",
                {"-o", "OUT/a.gif", "--frame", "16:9", "--size", "1600x1200"},
                "does not fit"}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace record_test
