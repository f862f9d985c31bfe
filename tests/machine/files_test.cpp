/*
 * Tests the emulated machine's file calls: pc::fopen, fread and fclose read through whichever file
 * source pc::UseFiles installed last, either a folder on disk or files held in memory. Reads are
 * reported to the installed display as moments of up to 512 bytes each, and each byte read adds
 * kFileByteNs to the emulated clock. Install and ResetMachine come first in the tests that check
 * those reports or the clock, so earlier moments and time do not count.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "machine/back_end.h"
#include "machine/emulated_cost.h"
#include "machine/machine.h"
#include "machine/memory_files.h"
#include "machine/pc.h"
#include "posix/folder_files.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::TempFolder;

TEST(Files, ReadsArriveInOrderInDiskSizedPiecesAndAdvanceTheClock) {
  TempFolder folder;
  std::vector<uint8_t> bytes(1300);
  // 1300 bytes is 512 + 512 + 276; i * 7 wraps modulo 256 so a misplaced byte shows.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  const auto path = folder.Write("f.raw", bytes);
  testing_support::ScriptedConsole console;
  testing_support::RecordingDisplay display;
  pc::Install(console, display);
  pc::ResetMachine();
  posix::FolderFiles files;
  pc::UseFiles(files);

  pc::FILE* f = pc::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The 0xEE fill lets dst[1300] prove nothing past the file's end was stored.
  std::vector<uint8_t> dst(2000, 0xEE);
  EXPECT_EQ(pc::fread(dst.data(), 1, 2000, f), 1300u);
  EXPECT_EQ(pc::fread(dst.data(), 1, 10, f), 0u) << "at the end nothing more is stored";
  EXPECT_EQ(pc::fclose(f), 0);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), dst.begin()));
  EXPECT_EQ(dst[1300], 0xEE);

  std::vector<int32_t> pieces;
  for (const auto& m : display.moments) pieces.push_back(m.value);
  EXPECT_EQ(pieces, (std::vector<int32_t>{512, 512, 276}));
  // The clock counts bytes, not pieces: 1300 × kFileByteNs.
  EXPECT_EQ(pc::EmulatedNanoseconds(), 1300 * pc::kFileByteNs);
}

// A file held in memory reads as a file of its bytes does, piece by piece at the same cost; other
// names do not open, not even those of the folder, until the folder's files are used again.
TEST(Files, FilesInMemoryReadAsTheirBytesOnDiskWould) {
  TempFolder folder;
  const auto on_disk = folder.Write("pic2.raw", {9});
  std::vector<uint8_t> bytes(1300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  testing_support::ScriptedConsole console;
  testing_support::RecordingDisplay display;
  pc::Install(console, display);
  pc::ResetMachine();
  // A held file is named and read by its name alone, not by a path.
  const pc::MemoryFile held[] = {{"pic1.raw", bytes}};
  pc::MemoryFiles files(held);
  pc::UseFiles(files);

  pc::FILE* f = pc::fopen("pic1.raw", "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> dst(2000, 0xEE);
  EXPECT_EQ(pc::fread(dst.data(), 1, 2000, f), 1300u);
  EXPECT_EQ(pc::fread(dst.data(), 1, 10, f), 0u);
  EXPECT_EQ(pc::fclose(f), 0);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), dst.begin()));
  std::vector<int32_t> pieces;
  for (const auto& m : display.moments) pieces.push_back(m.value);
  EXPECT_EQ(pieces, (std::vector<int32_t>{512, 512, 276}));
  EXPECT_EQ(pc::EmulatedNanoseconds(), 1300 * pc::kFileByteNs);
  // pic2.raw exists on disk, but while memory files are in force only held names open.
  EXPECT_EQ(pc::fopen("pic2.raw", "rb"), nullptr);
  EXPECT_EQ(pc::fopen(on_disk.c_str(), "rb"), nullptr);

  // Installing folder files again makes the file on disk open once more.
  posix::FolderFiles folder_files;
  pc::UseFiles(folder_files);
  pc::FILE* again = pc::fopen(on_disk.c_str(), "rb");
  EXPECT_NE(again, nullptr);
  pc::fclose(again);
}

TEST(Files, FoldersMissingFilesAndOtherModesDoNotOpen) {
  TempFolder folder;
  const auto path = folder.Write("f.raw", {1, 2, 3});
  posix::FolderFiles files;
  pc::UseFiles(files);
  // A folder, a missing name and a writing mode each give null.
  EXPECT_EQ(pc::fopen(folder.path().c_str(), "rb"), nullptr);
  EXPECT_EQ(pc::fopen((folder.path() / "nothing").c_str(), "rb"), nullptr);
  EXPECT_EQ(pc::fopen(path.c_str(), "wb"), nullptr);
}

TEST(Files, NamesAreLookedUpInTheFileFolder) {
  TempFolder folder;
  testing_support::ScriptedConsole console;  // reads report to the back ends in force
  testing_support::RecordingDisplay display;
  pc::Install(console, display);
  folder.Write("pic1.raw", {42});
  // A directory descriptor; FolderFiles(fd) looks relative names up in that folder.
  const int fd = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
  posix::FolderFiles files(fd);
  pc::UseFiles(files);
  pc::FILE* f = pc::fopen("pic1.raw", "rb");
  // The descriptor is closed after fopen, and the opened file still reads.
  close(fd);
  ASSERT_NE(f, nullptr);
  uint8_t byte = 0;
  EXPECT_EQ(pc::fread(&byte, 1, 1, f), 1u);
  EXPECT_EQ(byte, 42);
  pc::fclose(f);
}

// Passes if fopen refuses the fifo or the first read gives 0 bytes; a blocking open or read would
// stall the test instead.
TEST(Files, APipeWithNoWriterDoesNotHang) {
  TempFolder folder;
  testing_support::ScriptedConsole console;
  testing_support::RecordingDisplay display;
  pc::Install(console, display);
  const auto fifo = folder.path() / "pic.raw";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  posix::FolderFiles files;
  pc::UseFiles(files);
  pc::FILE* f = pc::fopen(fifo.c_str(), "rb");
  if (f != nullptr) {
    uint8_t byte = 0;
    EXPECT_EQ(pc::fread(&byte, 1, 1, f), 0u);
    pc::fclose(f);
  }
}

}  // namespace
