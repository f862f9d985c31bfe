/*
 * Tests LoadRaw(path, destination) against a model of three reads: the 32-byte header, the
 * 768-byte palette and the 64,000 indices. Each read lands at the destination's start and stores
 * only what the file still holds. The colour table is programmed from the destination's first 768
 * bytes as they stand after the palette read, each byte shifted down to 6 bits. The tests also
 * cover files cut short or too long, a missing file or a folder, bytes of 128 and above, and
 * loading straight into graphics memory.
 */
#include "transition/loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "machine/machine.h"
#include "machine/pc.h"
#include "posix/folder_files.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::TempFolder;

// 32 header bytes + 768 palette bytes + 64,000 indices.
constexpr size_t kFullFile = 64800;

// A complete picture file whose every byte differs from its neighbours, with the bytes a text-mode
// file layer would trip over (0x0D, 0x1A, 0xFF) all through it.
std::vector<uint8_t> FullFile() {
  std::vector<uint8_t> file(kFullFile);
  const uint8_t tricky[] = {0x0D, 0x1A, 0xFF, 0x0A, 0x00};
  for (size_t i = 0; i < file.size(); ++i)
    file[i] = i % 7 == 3 ? tricky[i / 7 % 5] : static_cast<uint8_t>(i * 151 + 7);
  return file;
}

std::vector<uint8_t> Prefilled() {
  std::vector<uint8_t> dst(64000);
  // A pattern unlike the file's, so any byte a read leaves alone shows as untouched.
  for (size_t i = 0; i < dst.size(); ++i) dst[i] = static_cast<uint8_t>(i * 13 + 5);
  return dst;
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resetting gives each test a fresh colour table and fresh graphics memory.
    pc::ResetMachine();
    pc::UseFiles(files_);
  }
  TempFolder folder_;
  posix::FolderFiles files_;
};

// Loads the first `length` bytes of FullFile() over a prefilled destination and checks the
// destination and the colour table against the three reads, each landing at the destination's
// start and storing what the file still holds.
TEST_F(LoaderTest, ShortAndLongFilesLoadAsFarAsTheyGo) {
  const std::vector<uint8_t> full = FullFile();
  for (size_t length :
       {size_t{0}, size_t{20}, size_t{32}, size_t{63}, size_t{64}, size_t{100}, size_t{799},
        size_t{800}, size_t{1000}, kFullFile - 1, kFullFile, kFullFile + 5000}) {
    std::vector<uint8_t> file(full.begin(), full.begin() + std::min(length, kFullFile));
    // Padding with 0x42 past the full picture shows that nothing beyond 64,800 bytes lands
    // anywhere.
    if (length > kFullFile) file.resize(length, 0x42);  // bytes past the picture are never read
    const auto path = folder_.Write("pic.raw", file);

    std::vector<uint8_t> expected = Prefilled();
    // A read copies min(count, bytes left) to the destination's start. For 100 bytes: the header
    // fills 0–31, the palette read overwrites 0–67 with file[32..99], and the pixel read finds
    // nothing.
    auto store = [&](size_t from, size_t count) {
      if (file.size() <= from) return;  // nothing to read; no iterator past the file's end
      const size_t got = std::min(count, file.size() - from);
      std::copy_n(file.begin() + static_cast<long>(from), got, expected.begin());
    };
    store(0, 32);
    store(32, 768);
    // The snapshot is taken between the palette read and the pixel read, so for short files it
    // mixes file bytes with prefilled ones.
    const std::vector<uint8_t> palette(expected.begin(), expected.begin() + 768);
    store(800, 64000);

    std::vector<uint8_t> dst = Prefilled();
    LoadRaw(path.c_str(), dst.data());
    ASSERT_EQ(dst, expected) << "file of " << length << " bytes";
    for (int k = 0; k < 256; ++k) {
      const vga::Rgb6 want{static_cast<uint8_t>(palette[3 * k] >> 2),
                           static_cast<uint8_t>(palette[3 * k + 1] >> 2),
                           static_cast<uint8_t>(palette[3 * k + 2] >> 2)};
      ASSERT_EQ(vga::Colours()[k], want) << "entry " << k << ", file of " << length << " bytes";
    }
  }
}

TEST_F(LoaderTest, AHundredByteFileLeavesMostOfThePaletteFromBefore) {
  const std::vector<uint8_t> full = FullFile();
  const auto path = folder_.Write("pic.raw", {full.begin(), full.begin() + 100});
  std::vector<uint8_t> dst = Prefilled();
  LoadRaw(path.c_str(), dst.data());
  EXPECT_TRUE(std::equal(dst.begin(), dst.begin() + 68, full.begin() + 32));
  EXPECT_TRUE(std::equal(dst.begin() + 68, dst.end(), Prefilled().begin() + 68));
}

TEST_F(LoaderTest, AMissingFileOrAFolderChangesNothing) {
  std::vector<uint8_t> dst = Prefilled();
  // Entry 9 is changed away from its reset value, so that an unchanged table can be told apart
  // from a reset one.
  vga::OutPort(vga::kDacWriteIndexPort, 9);
  vga::OutPort(vga::kDacDataPort, 1);
  const vga::ColourTable before = vga::Colours();
  // A file that is not there, and the folder itself opened as a file.
  for (const auto& name : {folder_.path() / "missing.raw", folder_.path()}) {
    LoadRaw(name.c_str(), dst.data());
    EXPECT_EQ(dst, Prefilled()) << name;
    EXPECT_EQ(vga::Colours(), before) << name;
  }
}

TEST_F(LoaderTest, PaletteComponentsKeepTheirTopSixBitsUnsigned) {
  std::vector<uint8_t> palette(768), pixels(64000, 0);
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i);
  // Palette byte i holds i & 0xFF, so for example 200 gives 50 and 255 gives 63, with no sign
  // extension. The 0xAA header is skipped.
  const auto path = folder_.Write("pic.raw", testing_support::RawPicture(palette, pixels, 0xAA));
  std::vector<uint8_t> dst(64000);
  LoadRaw(path.c_str(), dst.data());
  for (int i = 0; i < 768; ++i) {
    const vga::Rgb6 entry = vga::Colours()[i / 3];
    const uint8_t component = i % 3 == 0 ? entry.r : i % 3 == 1 ? entry.g : entry.b;
    ASSERT_EQ(component, (i & 0xFF) >> 2) << "palette byte " << i;
  }
}

TEST_F(LoaderTest, LoadingOntoTheScreenProgramsColoursReadBackFromGraphicsMemory) {
  const std::vector<uint8_t> file = FullFile();
  const auto path = folder_.Write("pic1.raw", file);
  pc::SetVideoMode(vga::kGraphicsMode);
  LoadRaw(path.c_str(), pc::VGA);
  EXPECT_TRUE(std::equal(file.begin() + 800, file.end(), pc::VGA));
  // The last palette entry is still programmed from the palette bytes that were in graphics memory
  // before the pixel read overwrote them.
  EXPECT_EQ(vga::Colours()[255].b, file[32 + 767] >> 2);
  // The byte just after the 64,000-pixel screen stays at its reset value of 0.
  EXPECT_EQ(pc::VGA[64000], 0) << "nothing past the screen is touched";
}

}  // namespace
