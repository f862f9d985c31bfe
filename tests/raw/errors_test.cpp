// Every failure: one line on stderr, exit status 2, and the folder exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/raw/tool_support.h"
#include "tests/support/temp_folder.h"

namespace {

// One failing run: name becomes the test's name, words are the tool's arguments, and message_part
// must appear somewhere in its single line of error output.
struct ErrorCase {
  const char* name;
  std::vector<std::string> words;
  const char* message_part;  // what the one line must say
};

class Errors : public testing::TestWithParam<ErrorCase> {};

// Each case gets a fresh folder with every fixture any case needs, so a case cannot depend on
// another's leftovers.
TEST_P(Errors, OneLineExitTwoAndNothingWritten) {
  const ErrorCase& c = GetParam();
  testing_support::TempFolder folder;
  raw_testing::WritePng(
      folder.path() / "good.png", raw_testing::Paint(40, 30, [](int x, int y) {
        return raw::Rgb8{static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 90};
      }));
  folder.Write("notimage.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
  folder.Write("empty.png", {});
  // One byte short of 64800, the size of a written RAW file; good.raw has exactly that size.
  folder.Write("short.raw", std::vector<uint8_t>(64799, 7));
  folder.Write("good.raw", std::vector<uint8_t>(64800, 7));
  // A plain file named where some cases expect a folder.
  folder.Write("afile", {'x'});
  // An output target with old content; the snapshot check proves a failed run leaves it untouched.
  folder.Write("keep.raw", {'o', 'l', 'd'});
  // A TGA header (a format the converter does not read) claiming 2048 x 2048 pixels.
  folder.Write("huge.tga", {0x00, 0x00, 0x02, 0x00, 0xfe, 0x00, 0x00, 0x00, 0x1d, 0x20, 0x20, 0x20,
                            0x00, 0x08, 0x00, 0x08, 0x20, 0xff});
  std::filesystem::create_directory(folder.path() / "subdir");
  // An old pair whose second name is taken by a folder.
  std::filesystem::create_directories(folder.path() / "clash" / "pic2.raw");
  folder.Write("clash/pic1.raw", {'o', 'l', 'd'});
  // Other names of the inputs: a link, a hard link, and a pair's picture that is its input.
  std::filesystem::create_symlink("good.png", folder.path() / "link.raw");
  std::filesystem::create_hard_link(folder.path() / "good.raw", folder.path() / "hard.png");
  std::filesystem::create_directory(folder.path() / "in");
  // The pair's output folder already holds pic2.raw, and it is a link back to good.png, so the
  // second output name is also an input.
  std::filesystem::create_symlink("../good.png", folder.path() / "in" / "pic2.raw");
  // An old set of five, and an old set whose third name is taken by a folder.
  std::filesystem::create_directory(folder.path() / "five");
  // Five old pictures: a set of three written here would leave 04.raw and 05.raw, which the
  // SetOverALongerSet case refuses.
  for (const char* name : {"01.raw", "02.raw", "03.raw", "04.raw", "05.raw"}) {
    folder.Write(std::string("five/") + name, {'o', 'l', 'd'});
  }
  // The third name is a folder, so a set writing here must fail without having written 01.raw or
  // 02.raw.
  std::filesystem::create_directories(folder.path() / "setclash" / "03.raw");
  folder.Write("setclash/01.raw", {'o', 'l', 'd'});
  folder.Write("bad.gpl", {'G', 'I', 'M', 'P', ' ', 'P', 'a', 'l', 'e', 't', 't', 'e', '\n', '1',
                           ' ', '2', '\n'});
  // A folder named as a RAW file.
  std::filesystem::create_directory(folder.path() / "folder.raw");
  // Taken after every fixture exists, so the final comparison sees only what the tool itself
  // changed.
  const auto before = raw_testing::Snapshot(folder.path());

  // Run inside the folder, so every relative name in the case's words resolves against the
  // fixtures.
  const raw_testing::ToolRun run = raw_testing::RunTool(c.words, folder.path());

  EXPECT_EQ(run.exit_code, 2);
  EXPECT_TRUE(run.error_output.starts_with("bandsweep-raw: ")) << run.error_output;
  // The first newline must be the last character, so the output is exactly one terminated line;
  // empty output would pass this check alone, since both sides become npos, but the prefix check
  // above rejects it.
  EXPECT_EQ(run.error_output.find('\n'), run.error_output.size() - 1) << run.error_output;
  EXPECT_NE(run.error_output.find(c.message_part), std::string::npos) << run.error_output;
  // Covers files, folders and links, so a failure must leave no partial output, no new folder and
  // no changed old file.
  EXPECT_EQ(raw_testing::Snapshot(folder.path()), before) << "the folder changed";
}

// The name generator turns each case's name into the test's name, so names must stay unique and
// contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Errors,
    testing::Values(
        ErrorCase{"NoWords", {}, "no subcommand"},
        ErrorCase{"UnknownSubcommand", {"convert", "good.png", "x.raw"}, "unknown subcommand"},
        ErrorCase{"OneImageForPair", {"pair", "good.png"}, "got 1 file name"},
        ErrorCase{"ThreeImagesForPair", {"pair", "good.png", "good.png", "good.png"}, "got 3"},
        ErrorCase{"NoOutputForToRaw", {"to-raw", "good.png"}, "got 1 file name"},
        ErrorCase{"BadFit", {"to-raw", "good.png", "x.raw", "--fit", "wide"}, "--fit takes"},
        ErrorCase{"BadOrder", {"pair", "good.png", "good.png", "--order=hue"}, "--order takes"},
        ErrorCase{"OptionOfAnotherSubcommand",
                  {"to-png", "short.raw", "x.png", "--dither"},
                  "unknown option"},
        ErrorCase{
            "MissingImage", {"to-raw", "missing.png", "x.raw"}, "\"missing.png\": cannot read"},
        ErrorCase{"FolderAsImage", {"to-raw", "subdir", "x.raw"}, "\"subdir\": cannot read"},
        ErrorCase{"NotAnImage", {"to-raw", "notimage.txt", "keep.raw"}, "not an image"},
        ErrorCase{"EmptyImage", {"to-raw", "empty.png", "keep.raw"}, "empty file"},
        ErrorCase{"PairOverAFolder",
                  {"pair", "good.png", "good.png", "-o", "clash"},
                  "pic2.raw\": cannot write"},
        ErrorCase{"UnreadFormat", {"to-raw", "huge.tga", "keep.raw"}, "not an image of a kind"},
        ErrorCase{"SecondOfPairBad",
                  {"pair", "good.png", "notimage.txt", "-o", "new"},
                  "\"notimage.txt\": not an image"},
        ErrorCase{
            "OutputInAFile", {"to-raw", "good.png", "afile/x.raw"}, "\"afile\": not a folder"},
        ErrorCase{"OutputIsAFolder", {"to-raw", "good.png", "subdir"}, "\"subdir\": cannot write"},
        ErrorCase{"PairFolderIsAFile",
                  {"pair", "good.png", "good.png", "-o", "afile"},
                  "\"afile\": not a folder"},
        ErrorCase{"PairFolderUnderAFile",
                  {"pair", "good.png", "good.png", "-o", "afile/sub"},
                  "cannot make the folder"},
        ErrorCase{"ShortRaw", {"to-png", "short.raw", "x.png"}, "not a RAW picture"},
        ErrorCase{"PngOverAFolder", {"to-png", "good.raw", "subdir"}, "\"subdir\": cannot write"},
        ErrorCase{"RawOverAFolder", {"to-raw", "good.png", "folder.raw"}, "Is a directory"},
        ErrorCase{"RawOverItsImage", {"to-raw", "good.png", "good.png"}, "also an input"},
        ErrorCase{"RawOverItsImageSpelledOtherwise",
                  {"to-raw", "good.png", "subdir/../good.png"},
                  "also an input"},
        ErrorCase{"RawOverALinkToItsImage", {"to-raw", "good.png", "link.raw"}, "also an input"},
        ErrorCase{"PngOverItsRaw", {"to-png", "good.raw", "good.raw"}, "also an input"},
        ErrorCase{"PngOverAHardLinkToItsRaw", {"to-png", "good.raw", "hard.png"}, "also an input"},
        ErrorCase{
            "OneImageForSet", {"set", "good.png", "-o", "new"}, "set needs two images or more"},
        ErrorCase{"SetOverALongerSet",
                  {"set", "good.png", "good.png", "good.png", "-o", "five"},
                  "\"five/04.raw\": is not one of this set's pictures"},
        ErrorCase{"SetAllOrNothing",
                  {"set", "good.png", "good.png", "good.png", "-o", "setclash"},
                  "\"setclash/03.raw\": cannot write"},
        ErrorCase{
            "SetOverItsImage", {"set", "good.png", "five/02.raw", "-o", "five"}, "also an input"},
        ErrorCase{
            "BadDither", {"to-raw", "good.png", "x.raw", "--dither=random"}, "--dither takes"},
        ErrorCase{"MissingPalette",
                  {"to-raw", "good.png", "x.raw", "--palette", "missing.gpl"},
                  "\"missing.gpl\": cannot read"},
        ErrorCase{"BadPalette",
                  {"set", "good.png", "good.png", "--palette", "bad.gpl", "-o", "new"},
                  "\"bad.gpl\": line 2: \"1 2\" is not a colour"},
        ErrorCase{"PairOverItsImage",
                  {"pair", "good.png", "in/pic2.raw", "-o", "in"},
                  "\"in/pic2.raw\": cannot write: it is also an input"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
