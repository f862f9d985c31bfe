// Small files that would cost minutes or gigabytes: each finishes, or is refused in one line,
// within the converter's budget. The files are made here, from a few parameters each; a guard on
// processor time ends a run that would not end.
#include <gtest/gtest.h>
#include <time.h>
#include <zlib.h>

#include <barrier>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/raw/tool_support.h"
#include "tests/support/temp_folder.h"
#include "tools/raw/decode/work_budget.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& out, unsigned value, bool big_endian = true) {
  if (big_endian) {
    out.insert(out.end(), {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
  } else {
    out.insert(out.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
  }
}
void Put32(Bytes& out, uint32_t value, bool big_endian = true) {
  if (big_endian) {
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
  } else {
    Put16(out, value & 0xFFFF, false);
    Put16(out, value >> 16, false);
  }
}

Bytes Deflated(const Bytes& data) {
  uLongf size = compressBound(data.size());
  Bytes out(size);
  compress2(out.data(), &size, data.data(), data.size(), 9);
  out.resize(size);
  return out;
}

// A grey PNG of one colour.
Bytes Png(uint32_t width, uint32_t height) {
  Bytes rows;
  for (uint32_t y = 0; y < height; ++y) {
    rows.push_back(0);  // no filter
    rows.insert(rows.end(), width, 0x80);
  }
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&](const char* type, const Bytes& data) {
    Put32(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32(png, static_cast<uint32_t>(crc32(0, png.data() + start, png.size() - start)));
  };
  Bytes header;
  Put32(header, width);
  Put32(header, height);
  header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey
  chunk("IHDR", header);
  chunk("IDAT", Deflated(rows));
  chunk("IEND", {});
  return png;
}

// An 8192 x 8192 grey progressive JPEG: its DC scan, then `scans` AC scans that each hold one
// run of end-of-block codes over the whole picture, each code one bit long.
Bytes ProgressiveJpeg(int scans) {
  constexpr int kSide = 8192, kBlocks = kSide / 8 * kSide / 8;
  Bytes jpeg{0xFF, 0xD8};
  auto segment = [&](uint8_t marker, const Bytes& body) {
    jpeg.insert(jpeg.end(), {0xFF, marker});
    Put16(jpeg, static_cast<unsigned>(body.size() + 2));
    jpeg.insert(jpeg.end(), body.begin(), body.end());
  };
  Bytes quantisation{0};
  quantisation.insert(quantisation.end(), 64, 1);
  segment(0xDB, quantisation);
  Bytes frame{8};
  Put16(frame, kSide);
  Put16(frame, kSide);
  frame.insert(frame.end(), {1, 1, 0x11, 0});
  segment(0xC2, frame);
  // One code, "0", in each table: DC difference 0, and an end-of-block run of 2^14 blocks.
  for (const auto& [table, symbol] : {std::pair<uint8_t, uint8_t>{0x00, 0x00}, {0x10, 0xE0}}) {
    Bytes huffman{table, 1};
    huffman.insert(huffman.end(), 15, 0);
    huffman.push_back(symbol);
    segment(0xC4, huffman);
  }
  segment(0xDA, {1, 1, 0x00, 0, 0, 0x00});
  jpeg.insert(jpeg.end(), kBlocks / 8, 0);  // one bit a block
  for (int scan = 0; scan < scans; ++scan) {
    segment(0xDA, {1, 1, 0x00, 1, 63, 0x00});
    jpeg.insert(jpeg.end(), kBlocks / (1 << 14) * 15 / 8, 0);  // 15 bits a run, 14 of them extra
  }
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  return jpeg;
}

// A little-endian TIFF of zeros, `samples` of `bits` bits a pixel (floats from 32), in deflated
// strips of `rows` rows that all share one compressed block.
Bytes Tiff(uint32_t side, unsigned samples, unsigned bits, uint32_t rows) {
  const Bytes strip = Deflated(Bytes(static_cast<size_t>(side) * rows * samples * bits / 8, 0));
  const uint32_t strips = (side + rows - 1) / rows;
  Bytes tiff{'I', 'I', 42, 0, 0, 0, 0, 0};
  const auto array = [&](const std::vector<uint32_t>& values, bool wide) {
    const auto at = static_cast<uint32_t>(tiff.size());
    for (const uint32_t v : values) wide ? Put32(tiff, v, false) : Put16(tiff, v, false);
    return at;
  };
  const auto strip_at = static_cast<uint32_t>(tiff.size());
  tiff.insert(tiff.end(), strip.begin(), strip.end());
  const uint32_t bits_at = array(std::vector<uint32_t>(samples, bits), false);
  const uint32_t format_at = array(std::vector<uint32_t>(samples, bits >= 32 ? 3 : 1), false);
  const uint32_t extra_at = array(std::vector<uint32_t>(samples - 1, 0), false);
  const uint32_t offsets_at = array(std::vector<uint32_t>(strips, strip_at), true);
  const uint32_t counts_at =
      array(std::vector<uint32_t>(strips, static_cast<uint32_t>(strip.size())), true);
  if (tiff.size() % 2) tiff.push_back(0);
  const auto directory = static_cast<uint32_t>(tiff.size());
  for (int i = 0; i < 4; ++i) tiff[4 + i] = static_cast<uint8_t>(directory >> (8 * i));
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  const std::vector<Entry> entries{{256, 4, 1, side},
                                   {257, 4, 1, side},
                                   {258, 3, samples, bits_at},
                                   {259, 3, 1, 8},
                                   {262, 3, 1, 1},
                                   {273, 4, strips, offsets_at},
                                   {277, 3, 1, samples},
                                   {278, 4, 1, rows},
                                   {279, 4, strips, counts_at},
                                   {284, 3, 1, 1},
                                   {338, 3, samples - 1, extra_at},
                                   {339, 3, samples, format_at}};
  Put16(tiff, static_cast<unsigned>(entries.size()), false);
  for (const Entry& e : entries) {
    Put16(tiff, e.tag, false);
    Put16(tiff, e.type, false);
    Put32(tiff, e.count, false);
    Put32(tiff, e.value, false);
  }
  Put32(tiff, 0, false);
  return tiff;
}

// A GIF of one frame, `width` wide and 7 rows tall, placed `top` rows down a screen one row tall:
// the canvas grows to hold it.
Bytes FarGif(unsigned width, unsigned top) {
  Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
  Put16(gif, width, false);
  Put16(gif, 1, false);
  gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, ','});
  Put16(gif, 0, false);
  Put16(gif, top, false);
  Put16(gif, width, false);
  Put16(gif, 7, false);
  gif.insert(gif.end(), {0, 2, 2, 0x4C, 0x01, 0, ';'});
  return gif;
}

struct CostlyCase {
  const char* name;
  const char* file;
  std::function<Bytes()> make;
  std::vector<std::string> options;
  const char* refusal;  // part of the one line; nullptr when the picture is taken
  // Taken on a machine fast enough to decode it within the budget; else refused.
  bool may_finish = false;
};

class CostlyInput : public testing::TestWithParam<CostlyCase> {};

// Several times the budget: a run past it was never stopped.
constexpr int kProcessorGuardSeconds = 20;
constexpr long kMostResidentKb = 1200 * 1024;

TEST_P(CostlyInput, FinishesOrIsRefusedWithinTheBudget) {
  const CostlyCase& c = GetParam();
  testing_support::TempFolder folder;
  folder.Write(c.file, c.make());
  std::vector<std::string> words{"to-raw", c.file, "out.raw"};
  words.insert(words.end(), c.options.begin(), c.options.end());
  const raw_testing::ToolRun run = testing_support::RunTool(
      "bandsweep-raw", words, {.folder = folder.path(), .cpu_seconds = kProcessorGuardSeconds});
  if (c.refusal == nullptr || (c.may_finish && run.exit_code == 0)) {
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
  } else {
    EXPECT_EQ(run.exit_code, 2) << run.error_output;
    EXPECT_EQ(run.error_output.find('\n'), run.error_output.size() - 1) << run.error_output;
    EXPECT_NE(run.error_output.find(c.refusal), std::string::npos) << run.error_output;
    EXPECT_EQ(run.error_output.find("()"), std::string::npos) << run.error_output;
  }
#if defined(__SANITIZE_ADDRESS__)
  std::puts("the memory held is not checked: the address sanitizer's own bookkeeping adds to it");
#else
  EXPECT_LT(run.max_resident_kb, kMostResidentKb);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CostlyInput,
    testing::Values(
        CostlyCase{"ThousandsOfEmptyScans",
                   "scans.jpg",
                   [] { return ProgressiveJpeg(20000); },
                   {},
                   "more than 100 scans"},
        CostlyCase{"HundredsOfSamples",
                   "samples.tif",
                   [] { return Tiff(8192, 400, 8, 1); },
                   {},
                   "400 samples a pixel"},
        // About 3 s of processor time on a 2-core virtual machine of 2026, stopped at the budget.
        CostlyCase{"FiveFloatSamples",
                   "floats.tif",
                   [] { return Tiff(8192, 5, 32, 8); },
                   {},
                   "too costly to decode (more than 2.5 s of processor time)",
                   true},
        CostlyCase{"OnePixelWideAMillionTall",
                   "thin.png",
                   [] { return Png(1, 1000000); },
                   {},
                   "at most 65,535 pixels a side"},
        CostlyCase{"OnePixelWideAMillionTallContained",
                   "thin.png",
                   [] { return Png(1, 1000000); },
                   {"--fit", "contain"},
                   "at most 65,535 pixels a side"},
        CostlyCase{"TallestAccepted", "tall.png", [] { return Png(1, 65535); }, {}, nullptr},
        CostlyCase{
            "FrameFarDownTheScreen", "far.gif", [] { return FarGif(977, 65528); }, {}, nullptr},
        CostlyCase{"FrameFarDownAndWide",
                   "wide.gif",
                   [] { return FarGif(65535, 65528); },
                   {},
                   "at most 64 megapixels, 67,108,864 pixels"}),
    [](const testing::TestParamInfo<CostlyCase>& info) { return std::string(info.param.name); });

// Pictures decoding side by side each spend their own processor time: the process's time is
// twice either's, yet neither budget is spent; one picture alone past its time is stopped.
struct SideBySideCase {
  const char* name;
  int pictures;
  double seconds_each;  // the processor time each spends
  bool spent;
};

class SideBySide : public testing::TestWithParam<SideBySideCase> {};

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TEST_P(SideBySide, EachPictureSpendsItsOwnTime) {
  const SideBySideCase& c = GetParam();
  std::barrier all_open(c.pictures);
  std::vector<int> spent(c.pictures);
  std::vector<std::thread> threads;
  for (int i = 0; i < c.pictures; ++i) {
    threads.emplace_back([&, i] {
      const raw::Budget budget;
      all_open.arrive_and_wait();
      volatile uint64_t work = 0;
      for (const double start = ThreadSeconds();
           ThreadSeconds() - start < c.seconds_each && !budget.SpentTime();) {
        for (int n = 0; n < 100000; ++n) work = work + n;
      }
      spent[i] = budget.SpentTime();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(spent, std::vector<int>(c.pictures, c.spent));
}

INSTANTIATE_TEST_SUITE_P(Cases, SideBySide,
                         testing::Values(SideBySideCase{"TwoWithinTheirBudgets", 2,
                                                        0.6 * raw::kMostProcessorSeconds, false},
                                         SideBySideCase{"OnePastItsBudget", 1,
                                                        1.4 * raw::kMostProcessorSeconds, true}),
                         [](const testing::TestParamInfo<SideBySideCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
