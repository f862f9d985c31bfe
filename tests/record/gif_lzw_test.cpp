// The GIF compressor, read back by giflib's decoder, and compared with giflib's own encoder.
#include "tools/record/gif/gif_lzw.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace record_test {
namespace {

using record::CompressImageData;
using record::CompressLzw;
using record::CompressPieces;
using record::FullTable;
using record::Parsing;
using record::PlanPieces;

constexpr int kSide = 256;  // the images are kSide x rows

// A GIF of one image with these compressed pixels and a grey table of 1 << code_size entries.
std::string OneImageGif(int rows, int code_size, const std::string& image_data, int width = kSide) {
  std::string gif = "GIF89a";
  const auto word = [&](int value) {
    gif.push_back(static_cast<char>(value & 0xFF));
    gif.push_back(static_cast<char>(value >> 8));
  };
  word(width);
  word(rows);
  gif.push_back(static_cast<char>(0xF0 | (code_size - 1)));
  gif.append(2, '\0');
  for (int k = 0; k < 1 << code_size; ++k) gif.append(3, static_cast<char>(k));
  gif.push_back(',');
  word(0);
  word(0);
  word(width);
  word(rows);
  gif.push_back('\0');
  return gif + image_data + ';';
}

struct Reader {
  const std::string& bytes;
  size_t at = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int size) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  const size_t n = std::min<size_t>(static_cast<size_t>(size), reader->bytes.size() - reader->at);
  std::memcpy(out, reader->bytes.data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

// The pixels giflib decodes, or nothing when it refuses the file.
std::vector<uint8_t> DecodeWithGiflib(const std::string& bytes) {
  Reader reader{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadBytes, &error);
  if (gif == nullptr) return {};
  std::vector<uint8_t> pixels;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
    const SavedImage& image = gif->SavedImages[0];
    pixels.assign(image.RasterBits,
                  image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
  }
  DGifCloseFile(gif, &error);
  return pixels;
}

int WriteBytes(GifFileType* gif, const GifByteType* data, int size) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size);
  return size;
}

// The compressed pixels as giflib's encoder writes them.
std::string GiflibImageData(const std::vector<uint8_t>& pixels, int rows, int code_size) {
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteBytes, &error);
  std::vector<GifColorType> grey(size_t{1} << code_size);
  ColorMapObject* map = GifMakeMapObject(1 << code_size, grey.data());
  EGifPutScreenDesc(gif, kSide, rows, 8, 0, map);
  const size_t header = bytes.size();
  EGifPutImageDesc(gif, 0, 0, kSide, rows, false, nullptr);
  std::vector<GifPixelType> line(pixels.begin(), pixels.end());
  EGifPutLine(gif, line.data(), static_cast<int>(line.size()));
  const std::string data = bytes.substr(header + 10);  // after the image descriptor
  GifFreeMapObject(map);
  EGifCloseFile(gif, &error);
  return data;
}

struct PixelsCase {
  std::string name;
  int rows;
  int code_size;
  int kinds;  // pixels drawn from this many numbers
  int run;    // each number repeated this often
};

class Lzw : public testing::TestWithParam<PixelsCase> {
 protected:
  static std::vector<uint8_t> Pixels(const PixelsCase& c) {
    std::mt19937 random(7);
    std::vector<uint8_t> pixels;
    while (pixels.size() < static_cast<size_t>(kSide * c.rows)) {
      pixels.insert(pixels.end(), static_cast<size_t>(c.run),
                    static_cast<uint8_t>(random() % static_cast<unsigned>(c.kinds)));
    }
    pixels.resize(static_cast<size_t>(kSide * c.rows));
    return pixels;
  }
};

constexpr FullTable kEveryWay[] = {FullTable::kClear, FullTable::kKeep, FullTable::kWhereItPays};
constexpr Parsing kEveryParsing[] = {Parsing::kGreedy, Parsing::kLookTwoAhead,
                                     Parsing::kLookFarAhead};
// The parsings CompressImageData weighs.
constexpr Parsing kParsingsWeighed[] = {Parsing::kGreedy, Parsing::kLookFarAhead};

std::string Name(FullTable way, Parsing parsing) {
  const char* ways[] = {"clearing when full", "keeping the full table", "clearing where it pays"};
  const char* parsings[] = {", greedy", ", looking two codes ahead", ", looking far ahead"};
  return std::string(ways[static_cast<int>(way)]) + parsings[static_cast<int>(parsing)];
}

TEST_P(Lzw, GiflibDecodesEveryWayOfClearingAndParsing) {
  const PixelsCase& c = GetParam();
  const std::vector<uint8_t> pixels = Pixels(c);
  for (FullTable way : kEveryWay) {
    for (Parsing parsing : kEveryParsing) {
      std::string data;
      CompressLzw(pixels.data(), pixels.size(), c.code_size, way, data, nullptr, parsing);
      EXPECT_EQ(DecodeWithGiflib(OneImageGif(c.rows, c.code_size, data)), pixels)
          << Name(way, parsing);
    }
  }
}

// giflib clears one code sooner, before making 4095: the same bytes while the table does not fill.
TEST_P(Lzw, ClearingAsGiflibDoesGivesItsVeryBytesUntilTheTableFills) {
  const PixelsCase& c = GetParam();
  const std::vector<uint8_t> pixels = Pixels(c);
  std::string data;
  const bool filled =
      CompressLzw(pixels.data(), pixels.size(), c.code_size, FullTable::kClear, data);
  const std::string giflib = GiflibImageData(pixels, c.rows, c.code_size);
  if (!filled) {
    EXPECT_EQ(data, giflib);
  }
}

TEST_P(Lzw, TheSmallestParsingIsKept) {
  const PixelsCase& c = GetParam();
  const std::vector<uint8_t> pixels = Pixels(c);
  std::string smallest, chosen;
  Parsing smallest_parsing = Parsing::kGreedy;
  bool filled = false;
  for (Parsing parsing : kParsingsWeighed) {
    std::string data;
    filled = CompressLzw(pixels.data(), pixels.size(), c.code_size, FullTable::kWhereItPays, data,
                         nullptr, parsing) || filled;
    if (smallest.empty() || data.size() < smallest.size()) {
      smallest = data;
      smallest_parsing = parsing;
    }
  }
  const std::vector<size_t> starts = PlanPieces(pixels.data(), pixels.size(), c.code_size);
  if (filled && !starts.empty()) {
    std::string pieces;
    CompressPieces(pixels.data(), pixels.size(), c.code_size, FullTable::kKeep, pieces, nullptr,
                   smallest_parsing, starts);
    if (pieces.size() < smallest.size()) smallest = pieces;
  }
  CompressImageData(pixels.data(), pixels.size(), c.code_size, chosen);
  EXPECT_EQ(chosen, smallest);
  EXPECT_EQ(DecodeWithGiflib(OneImageGif(c.rows, c.code_size, chosen)), pixels);
}

// Pieces cut anywhere, a run or a string cut short included, decode to the pixels.
TEST_P(Lzw, PiecesCutAnywhereDecode) {
  const PixelsCase& c = GetParam();
  const std::vector<uint8_t> pixels = Pixels(c);
  const size_t count = pixels.size();
  std::vector<size_t> anywhere;
  for (size_t at : {size_t{1}, size_t{2}, count / 3, count / 3 + 1, count - 1}) {
    if (at > (anywhere.empty() ? 0 : anywhere.back()) && at < count) anywhere.push_back(at);
  }
  for (const std::vector<size_t>& starts :
       {PlanPieces(pixels.data(), count, c.code_size), anywhere}) {
    for (Parsing parsing : kEveryParsing) {
      std::string data;
      CompressPieces(pixels.data(), count, c.code_size, FullTable::kKeep, data, nullptr, parsing,
                     starts);
      EXPECT_EQ(DecodeWithGiflib(OneImageGif(c.rows, c.code_size, data)), pixels)
          << starts.size() << " pieces, " << Name(FullTable::kKeep, parsing);
    }
  }
}

// Clearing where it pays is never beaten by a fixed rule by more than a little, and beats both
// on noise: a table of strings that never come back only widens the codes.
TEST_P(Lzw, ClearingWhereItPaysKeepsUpWithBothFixedRules) {
  const PixelsCase& c = GetParam();
  const std::vector<uint8_t> pixels = Pixels(c);
  std::string clearing, keeping, where_it_pays;
  CompressLzw(pixels.data(), pixels.size(), c.code_size, FullTable::kClear, clearing);
  CompressLzw(pixels.data(), pixels.size(), c.code_size, FullTable::kKeep, keeping);
  CompressLzw(pixels.data(), pixels.size(), c.code_size, FullTable::kWhereItPays, where_it_pays);
  const size_t fixed = std::min(clearing.size(), keeping.size());
  EXPECT_LE(where_it_pays.size(), fixed + fixed / 100);
  if (c.name == "Noise256") {
    EXPECT_LT(where_it_pays.size(), fixed - fixed / 20);
  }
}

// Short runs of a few numbers: a shorter string often lets the next ones reach farther. Looking
// two codes ahead gains on runs of sixteen numbers, looking far ahead on runs of four.
TEST(LzwLookAhead, ShorterStringsWhereTheNextReachesFartherMakeLessData) {
  struct Case {
    Parsing parsing;
    int kinds, longest_run, code_size;
  };
  for (const Case& c :
       {Case{Parsing::kLookFarAhead, 4, 3, 2}, Case{Parsing::kLookTwoAhead, 16, 5, 4}}) {
    std::mt19937 random(3);
    std::vector<uint8_t> pixels;
    while (pixels.size() < kSide * 64) {
      pixels.insert(pixels.end(), 1 + random() % static_cast<unsigned>(c.longest_run),
                    static_cast<uint8_t>(random() % static_cast<unsigned>(c.kinds)));
    }
    pixels.resize(kSide * 64);
    std::string greedy, looking_ahead;
    CompressLzw(pixels.data(), pixels.size(), c.code_size, FullTable::kClear, greedy);
    CompressLzw(pixels.data(), pixels.size(), c.code_size, FullTable::kClear, looking_ahead,
                nullptr, c.parsing);
    EXPECT_LT(looking_ahead.size(), greedy.size()) << c.kinds;
    EXPECT_EQ(DecodeWithGiflib(OneImageGif(64, c.code_size, looking_ahead)), pixels) << c.kinds;
  }
}

// Noise over a few numbers: after most strings the next two codes reach about as far, and the
// codes after them tell the strings apart.
TEST(LzwLookAhead, LookingFarAheadMakesLessDataThanTwoCodesAhead) {
  std::mt19937 random(5);
  std::vector<uint8_t> pixels(kSide * 64);
  for (uint8_t& pixel : pixels) pixel = static_cast<uint8_t>(random() % 6);
  std::string two_ahead, far_ahead;
  CompressLzw(pixels.data(), pixels.size(), 3, FullTable::kClear, two_ahead, nullptr,
              Parsing::kLookTwoAhead);
  CompressLzw(pixels.data(), pixels.size(), 3, FullTable::kClear, far_ahead, nullptr,
              Parsing::kLookFarAhead);
  EXPECT_LT(far_ahead.size(), two_ahead.size());
  EXPECT_EQ(DecodeWithGiflib(OneImageGif(64, 3, far_ahead)), pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Lzw,
    testing::Values(
        // Noise over every number fills the table again and again; keeping it loses.
        PixelsCase{"Noise256", 200, 8, 256, 1},
        // Short runs of few numbers, or noise over half of them: the strings of the full table
        // keep coming back, and keeping it wins.
        PixelsCase{"RunsOfSixteen", 120, 4, 16, 3}, PixelsCase{"Noise128", 64, 7, 128, 1},
        // The table never fills.
        PixelsCase{"LongRuns", 200, 2, 4, 37}, PixelsCase{"Small", 2, 8, 256, 1},
        PixelsCase{"OnePixel", 1, 2, 1, 256}),
    [](const testing::TestParamInfo<PixelsCase>& info) { return info.param.name; });

// Pixels whose every neighbouring pair is new: each pixel after the first makes a code, so
// 1 + (4096 - 258) pixels fill an 8-bit table exactly to its last code, 4095.
std::vector<uint8_t> AllPairsNew(size_t count) {
  std::vector<uint8_t> pixels{0};
  for (unsigned step = 1; pixels.size() < count; step += 2) {  // odd: 256 pairs a step
    for (int k = 0; k < 256 && pixels.size() < count; ++k) {
      pixels.push_back(static_cast<uint8_t>(pixels.back() + step));
    }
  }
  return pixels;
}

TEST(LzwLastCode, TheTableFillsAtCode4095AndGiflibFollows) {
  constexpr size_t kFillsExactly = 1 + 4096 - 258;
  for (size_t count : {kFillsExactly - 1, kFillsExactly, kFillsExactly + 1, kFillsExactly + 2}) {
    const std::vector<uint8_t> pixels = AllPairsNew(count);
    for (FullTable way : kEveryWay) {
      for (Parsing parsing : kEveryParsing) {
        std::string data;
        const bool filled = CompressLzw(pixels.data(), count, 8, way, data, nullptr, parsing);
        // Clearing where it pays clears these new pairs before the table fills.
        if (way != FullTable::kWhereItPays) {
          EXPECT_EQ(filled, count > kFillsExactly) << count;
        }
        EXPECT_EQ(DecodeWithGiflib(OneImageGif(1, 8, data, static_cast<int>(count))), pixels)
            << count << " " << Name(way, parsing);
      }
    }
  }
}

// A repeating pattern of runs of colours, a third of the runs "as before" (number 0), which may
// also be drawn in their own colour.
struct EitherPixels {
  std::vector<uint8_t> pixels, or_else;
};
EitherPixels RunsPartlyAsBefore(int rows) {
  std::mt19937 random(11);
  EitherPixels either;
  while (either.pixels.size() < static_cast<size_t>(kSide * rows)) {
    const size_t runs = either.pixels.size() / 3;
    const auto colour = static_cast<uint8_t>(1 + runs % 12);
    const bool as_before = random() % 3 == 0;
    const size_t run = 3;
    either.pixels.insert(either.pixels.end(), run, as_before ? 0 : colour);
    either.or_else.insert(either.or_else.end(), run, colour);
  }
  either.pixels.resize(static_cast<size_t>(kSide * rows));
  either.or_else.resize(either.pixels.size());
  return either;
}

TEST(LzwEither, EachPixelDecodesToOneOfItsNumbersAndTheDataShrinks) {
  for (int rows : {2, 40, 200}) {  // the table never fills; fills; fills again and again
    const EitherPixels either = RunsPartlyAsBefore(rows);
    std::string plain, chosen, beyond;
    CompressImageData(either.pixels.data(), either.pixels.size(), 4, plain);
    CompressImageData(either.pixels.data(), either.pixels.size(), 4, chosen, either.or_else.data());
    const std::vector<uint8_t> decoded = DecodeWithGiflib(OneImageGif(rows, 4, chosen));
    ASSERT_EQ(decoded.size(), either.pixels.size()) << rows;
    size_t others = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
      ASSERT_TRUE(decoded[i] == either.pixels[i] || decoded[i] == either.or_else[i])
          << rows << " rows, pixel " << i;
      others += decoded[i] != either.pixels[i];
    }
    EXPECT_GT(others, 0u) << rows;
    EXPECT_LT(chosen.size(), plain.size()) << rows;
    // Numbers the 4-bit codes cannot carry are no choice at all.
    std::vector<uint8_t> too_wide = either.or_else;
    for (uint8_t& number : too_wide) number = static_cast<uint8_t>(number + 16);
    CompressImageData(either.pixels.data(), either.pixels.size(), 4, beyond, too_wide.data());
    EXPECT_EQ(beyond, plain) << rows;
  }
}

}  // namespace
}  // namespace record_test
