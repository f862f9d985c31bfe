// Palette files: the colours of each format, and one clear line for every way a file is wrong.
#include "tools/raw/quantise/palette_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Views the text's bytes as a span and passes them to ParsePalette. The length comes from size(),
// not a terminating zero, so the Binary case keeps its two trailing zero bytes.
tools::Outcome<std::vector<raw::Rgb8>> Parse(const std::string& text) {
  return raw::ParsePalette(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The name becomes the test's name through the instantiation's lambda; text is the whole palette
// file.
struct GoodCase {
  const char* name;
  std::string text;
};

class GoodPalettes : public testing::TestWithParam<GoodCase> {};

// Every format spells the same three colours.
TEST_P(GoodPalettes, GiveTheirColoursInOrder) {
  // Outcome either holds the colours or a failure; the failure's message is printed so a refused
  // good file shows why.
  const auto colours = Parse(GetParam().text);
  ASSERT_TRUE(colours.ok()) << colours.failure().message;
  // Every good case must give these three colours in this order. So a GIMP file's header, Name and
  // Columns lines, '#' comment, blank line, tabs and colour names are all skipped, and hex accepts
  // a leading '#', upper case and a missing final newline.
  EXPECT_EQ(colours.value(), (std::vector<raw::Rgb8>{{0, 0, 0}, {255, 128, 7}, {18, 52, 86}}));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, GoodPalettes,
    testing::Values(
        GoodCase{"Gimp",
                 "GIMP Palette\nName: Three\nColumns: 3\n#\n  0   0   0\tBlack\n255 128   7 "
                 "Orange\n\n 18  52  86 Untitled\n"},
        GoodCase{"GimpWindowsLines", "GIMP Palette\r\n0 0 0\r\n255 128 7\r\n18 52 86\r\n"},
        GoodCase{"Jasc", "JASC-PAL\n0100\n3\n0 0 0\n255 128 7\n18 52 86\n"},
        GoodCase{"Hex", "000000\nff8007\n123456\n"},
        GoodCase{"HexWithHashesAndBlankLines", "#000000\n\n#FF8007\n#123456"}),
    [](const testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.name); });

// The message is the parser's whole text, compared exactly, so any change of wording must be made
// here too.
struct BadCase {
  const char* name;
  std::string text;
  const char* message;
};

class BadPalettes : public testing::TestWithParam<BadCase> {};

TEST_P(BadPalettes, AreRefusedInOneLine) {
  const auto colours = Parse(GetParam().text);
  ASSERT_FALSE(colours.ok());
  // An exact match also proves the message is one line, with no trailing newline or extra detail.
  EXPECT_EQ(colours.failure().message, GetParam().message);
}

std::string ManyHex(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "0a0b0c\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadPalettes,
    testing::Values(
        BadCase{"Empty", "", "holds no colours"},
        BadCase{"OnlyBlankLines", "\n\n", "holds no colours"},
        BadCase{"GimpWithoutColours", "GIMP Palette\nName: none\n", "holds no colours"},
        BadCase{"NotAPalette", "<svg>\n",
                "not a palette: a GIMP palette (.gpl), a JASC palette "
                "(.pal) or a .hex list of one RRGGBB a line"},
        BadCase{"Binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10),
                "not a palette: a GIMP palette (.gpl), a JASC palette (.pal) or a .hex list of "
                "one RRGGBB a line"},
        BadCase{"GimpComponentTooLarge", "GIMP Palette\n0 0 0\n256 0 0 Too red\n",
                "line 3: \"256 0 0 Too red\" is not a colour (R G B, each from 0 to 255, and a "
                "name)"},
        BadCase{"GimpTwoComponents", "GIMP Palette\n1 2\n",
                "line 2: \"1 2\" is not a colour (R G B, each from 0 to 255, and a name)"},
        BadCase{"GimpNegative", "GIMP Palette\n-1 0 0\n",
                "line 2: \"-1 0 0\" is not a colour (R G B, each from 0 to 255, and a name)"},
        BadCase{"GimpNameRightAfterNumber", "GIMP Palette\n1 2 3x\n",
                "line 2: \"1 2 3x\" is not a colour (R G B, each from 0 to 255, and a name)"},
        BadCase{"GimpHeaderAfterColours", "GIMP Palette\n1 2 3\nColumns: 4\n",
                "line 3: \"Columns: 4\" is not a colour (R G B, each from 0 to 255, and a "
                "name)"},
        BadCase{"JascWrongVersion", "JASC-PAL\n0200\n1\n0 0 0\n",
                "line 2: \"0200\" is not 0100, a JASC palette's version"},
        BadCase{"JascNoCount", "JASC-PAL\n0100\n",
                "line 3: \"\" is not a number of colours from 1 to 256"},
        BadCase{"JascCountTooLarge", "JASC-PAL\n0100\n257\n",
                "line 3: \"257\" is not a number of colours from 1 to 256"},
        BadCase{"JascFewerThanItSays", "JASC-PAL\n0100\n3\n0 0 0\n1 1 1\n",
                "holds 2 colours, not the 3 its third line says"},
        BadCase{"JascMoreThanItSays", "JASC-PAL\n0100\n1\n0 0 0\n1 1 1\n",
                "line 5: \"1 1 1\" follows the last of the colours"},
        BadCase{"JascNameAfterColour", "JASC-PAL\n0100\n1\n0 0 0 black\n",
                "line 4: \"0 0 0 black\" is not a colour (R G B, each from 0 to 255)"},
        BadCase{"HexShort", "000000\nfff\n",
                "line 2: \"fff\" is not a colour (RRGGBB in hexadecimal)"},
        BadCase{"HexNotHex", "000000\n12345g\n",
                "line 2: \"12345g\" is not a colour (RRGGBB in hexadecimal)"},
        BadCase{"HexControlCharacter",
                "000000\n00\x1b"
                "000\n",
                "line 2: \"00\\x1b000\" is not a colour (RRGGBB in hexadecimal)"},
        BadCase{"HexTooMany", ManyHex(257), "line 257: more than 256 colours"},
        BadCase{"TooLong", std::string(raw::kMostPaletteBytes + 1, '\n'),
                "too long for a palette (1048577 bytes; at most 1048576)"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// The name vga is the adapter's default colours, as the screen shows them.
TEST(NamedPalettes, VgaIsTheAdaptersDefaultColours) {
  // Names are matched case-sensitively: "vga" gives 256 colours, while "VGA" is unknown and yields
  // an empty vector rather than a failure.
  const std::vector<raw::Rgb8> vga = raw::NamedPalette("vga");
  ASSERT_EQ(vga.size(), 256u);
  EXPECT_EQ(vga[1], (raw::Rgb8{0, 0, 170}));       // the text colours' blue
  EXPECT_EQ(vga[15], (raw::Rgb8{255, 255, 255}));  // and white
  EXPECT_EQ(vga[31], (raw::Rgb8{255, 255, 255}));  // the end of the greys
  EXPECT_TRUE(raw::NamedPalette("VGA").empty());
}

}  // namespace
