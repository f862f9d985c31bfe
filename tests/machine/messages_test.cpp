// Messages for the person running the program: one line each, whatever the names in them hold.
#include "machine/messages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/memory_files.h"
#include "machine/pc.h"
#include "posix/folder_files.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(Quoted, KeepsEveryNameOnOneLine) {
  struct Case {
    std::string name, quoted;
  };
  for (const Case& c : std::vector<Case>{
           {"pic1.raw", "\"pic1.raw\""},
           {"/no\nsuch", "\"/no\\nsuch\""},
           {"a\tb\rc\x1b[2J\x7f", "\"a\\tb\\x0dc\\x1b[2J\\x7f\""},
           {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
           {"caf\xc3\xa9 \xe2\x96\x80", "\"caf\xc3\xa9 \xe2\x96\x80\""},  // UTF-8 as it is
           {"", "\"\""},
       }) {
    EXPECT_EQ(pc::Quoted(c.name), c.quoted);
  }
}

TEST(QuotedValue, LongOnesAreCutBetweenCharacters) {
  EXPECT_EQ(pc::QuotedValue("2x"), "\"2x\"");
  EXPECT_EQ(pc::QuotedValue(std::string(100000, '9')), "\"" + std::string(40, '9') + "\"...");
  // 39 bytes, then a two-byte character across the cut: it goes whole.
  EXPECT_EQ(pc::QuotedValue(std::string(39, 'a') + "\xc3\xa9" + std::string(10, 'b')),
            "\"" + std::string(39, 'a') + "\"...");
  EXPECT_EQ(pc::QuotedValue(std::string(50, '\n')).size(), 2 + 40 * 2 + 3);
}

TEST(Messages, HeldOnesComeOutInOrderWhenReleased) {
  testing::internal::CaptureStderr();
  pc::HoldMessages();
  pc::Message("one");
  pc::Message("two");
  const std::string while_held = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  pc::ReleaseMessages();
  pc::Message("three");
  EXPECT_EQ(while_held, "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "bandsweep: one\nbandsweep: two\nbandsweep: three\n");
}

// A picture file that cannot be opened: its name as the folder is shown, and why.
TEST(Messages, APictureThatCannotBeOpenedIsReportedInOneLine) {
  testing_support::TempFolder folder;
  ASSERT_EQ(mkdir((folder.path() / "pic2.raw").c_str(), 0755), 0);
  const int fd = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
  struct Case {
    std::string_view shown_as;
    const char* name;
    std::string line;
  };
  const std::string tail = "): nothing is loaded from it and the screen stays as it is\n";
  for (const Case& c : std::vector<Case>{
           {"", "pic1.raw",
            "bandsweep: cannot open \"pic1.raw\" (No such file or directory" + tail},
           {".", "pic2.raw", "bandsweep: cannot open \"pic2.raw\" (it is a folder" + tail},
           {"my\npictures", "pic1.raw",
            "bandsweep: cannot open \"my\\npictures/pic1.raw\" (No such file or directory" + tail},
       }) {
    posix::FolderFiles files(fd, c.shown_as);
    pc::UseFiles(files);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pc::fopen(c.name, "rb"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
  close(fd);
}

// The page's pictures are held in memory: one it did not hand over is reported as a missing file
// is natively, word for word.
TEST(Messages, AHeldPictureMissingIsReportedAsAMissingFile) {
  const uint8_t bytes[] = {1, 2, 3};
  const pc::MemoryFile held[] = {{"pic2.raw", bytes}};
  pc::MemoryFiles files(held);
  pc::UseFiles(files);
  testing::internal::CaptureStderr();
  EXPECT_EQ(pc::fopen("pic1.raw", "rb"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "bandsweep: cannot open \"pic1.raw\" (No such file or directory): nothing is loaded "
            "from it and the screen stays as it is\n");
}

}  // namespace
