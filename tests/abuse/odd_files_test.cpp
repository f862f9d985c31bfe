// Picture files that are not plain files: the loader never hangs on them, and one that cannot be
// read soon counts as one that cannot be opened (the destination and the colour table stay).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "machine/machine.h"
#include "machine/pc.h"
#include "machine/vga.h"
#include "posix/folder_files.h"
#include "tests/support/temp_folder.h"
#include "transition/loader.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// A writer on the other end of a FIFO, in a process of its own: it opens the FIFO, writes what
// it is given, then holds it open for hold_s seconds (a writer that stalls) and leaves.
class FifoWriter {
 public:
  FifoWriter(const fs::path& fifo, std::vector<uint8_t> bytes, int hold_s) {
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(fifo.c_str(), O_WRONLY);
      size_t done = 0;
      while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      sleep(static_cast<unsigned>(hold_s));
      _exit(0);
    }
  }
  ~FifoWriter() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_;
};

class OddFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine();
    // The PC's files are this computer's, as the program's host gives them.
    pc::UseFiles(files_);
    // A colour table and a destination that any load would change.
    pc::outportb(vga::kDacWriteIndexPort, 0);
    for (int i = 0; i < 768; ++i) pc::outportb(vga::kDacDataPort, static_cast<uint8_t>(i % 61));
    colours_before_ = vga::Colours();
  }

  // Loads the file and says whether the load left everything as it was; it must not take long.
  bool LoadChangesNothing(const fs::path& file) {
    const auto start = std::chrono::steady_clock::now();
    LoadRaw(file.c_str(), dst_.data());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << file;
    return dst_ == std::vector<uint8_t>(64000, 0xAB) && vga::Colours() == colours_before_;
  }

  static std::vector<uint8_t> Picture() {
    std::vector<uint8_t> file(64800);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 13 + 5);
    return file;
  }

  posix::FolderFiles files_;
  TempFolder folder_;
  std::vector<uint8_t> dst_ = std::vector<uint8_t>(64000, 0xAB);
  vga::ColourTable colours_before_{};
};

TEST_F(OddFiles, ThoseThatCannotBeReadChangeNothing) {
  const fs::path dir = folder_.path();
  struct Case {
    const char* what;
    std::function<fs::path()> make;
  };
  const std::vector<Case> cases = {
      {"a folder",
       [&] {
         fs::create_directory(dir / "d");
         return dir / "d";
       }},
      {"a missing file", [&] { return dir / "missing"; }},
      {"a link to nowhere",
       [&] {
         fs::create_symlink(dir / "none", dir / "l");
         return dir / "l";
       }},
      {"a link to itself",
       [&] {
         fs::create_symlink(dir / "self", dir / "self");
         return dir / "self";
       }},
      {"a FIFO with no writer",
       [&] {
         mkfifo((dir / "f1").c_str(), 0600);
         return dir / "f1";
       }},
      {"a terminal",
       [&] {
         const int master = posix_openpt(O_RDWR | O_NOCTTY);
         grantpt(master);
         unlockpt(master);
         fs::create_symlink(ptsname(master), dir / "tty");
         return dir / "tty";  // the master stays open for the rest of the test
       }},
  };
  for (const Case& c : cases) EXPECT_TRUE(LoadChangesNothing(c.make())) << c.what;
}

TEST_F(OddFiles, AFifoWhoseWriterStallsBeforeAnyByteCountsAsUnopened) {
  const fs::path fifo = folder_.path() / "pic.raw";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FifoWriter writer(fifo, {}, 30);
  EXPECT_TRUE(LoadChangesNothing(fifo));
}

TEST_F(OddFiles, AFifoThatDeliversLoadsLikeAFile) {
  const fs::path fifo = folder_.path() / "pic.raw";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto picture = Picture();
  FifoWriter writer(fifo, picture, 0);
  LoadRaw(fifo.c_str(), dst_.data());
  EXPECT_TRUE(std::equal(dst_.begin(), dst_.end(), picture.begin() + 800));
  EXPECT_EQ(vga::Colours()[255].b, picture[32 + 767] >> 2);
}

TEST_F(OddFiles, AFifoThatStallsHalfwayLoadsAsAShortFile) {
  const fs::path fifo = folder_.path() / "pic.raw";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto picture = Picture();
  FifoWriter writer(fifo, {picture.begin(), picture.begin() + 1000}, 30);
  const auto start = std::chrono::steady_clock::now();
  LoadRaw(fifo.c_str(), dst_.data());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  // As a 1,000-byte file: 200 pixel bytes over the palette block, the rest as it was.
  EXPECT_TRUE(std::equal(dst_.begin(), dst_.begin() + 200, picture.begin() + 800));
  EXPECT_TRUE(std::equal(dst_.begin() + 200, dst_.begin() + 768, picture.begin() + 232));
  EXPECT_EQ(dst_[768], 0xAB);
  EXPECT_EQ(vga::Colours()[0].r, picture[32] >> 2);
}

TEST_F(OddFiles, EndlessDevicesAndHugeFilesLoadTheirFirstBytes) {
  const fs::path dir = folder_.path();
  fs::create_symlink("/dev/zero", dir / "zero");
  LoadRaw((dir / "zero").c_str(), dst_.data());
  EXPECT_EQ(dst_, std::vector<uint8_t>(64000, 0));
  EXPECT_EQ(vga::Colours()[7], (vga::Rgb6{0, 0, 0}));

  fs::create_symlink("/dev/urandom", dir / "random");
  LoadRaw((dir / "random").c_str(), dst_.data());  // any bytes at all: it just loads

  const auto picture = Picture();
  const fs::path huge = folder_.Write("huge.raw", picture);
  fs::resize_file(huge, 10ull << 30);  // sparse: 10 GiB that take no room
  LoadRaw(huge.c_str(), dst_.data());
  EXPECT_TRUE(std::equal(dst_.begin(), dst_.end(), picture.begin() + 800));
}

TEST_F(OddFiles, AnUnreadableFileChangesNothing) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root, which reads files whatever their permissions; the abuse "
                    "script covers this case as an ordinary user";
  }
  const fs::path file = folder_.Write("secret.raw", Picture());
  fs::permissions(file, fs::perms::none);
  EXPECT_TRUE(LoadChangesNothing(file));
}

}  // namespace
