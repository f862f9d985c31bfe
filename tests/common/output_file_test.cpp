// Outputs appear whole or not at all, keep what the user set up around them, and a pair goes in
// place together or not at all.
#include "tools/common/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/temp_folder.h"
#include "tools/common/input_files.h"
#include "tools/common/output_folder.h"
#include "tools/common/tool_error.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a missing file gives "" because the stream simply fails.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A plain write that bypasses the code under test, used to set up the old state a test starts
// from.
void Put(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Keeps only the permission bits (07777 drops the file-type bits); 0 when stat fails, for example
// when the path is gone.
mode_t Mode(const fs::path& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every name in the folder, hidden ones (temporary files) included.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  // Recursive, so entries in subfolders appear as "a/b"; any temporary left behind anywhere makes
  // the list differ. The names are sorted because directory order is unspecified.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(entry.path().lexically_relative(folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The one-shot atomic write, given the string's bytes as a span.
void Write(const fs::path& path, const std::string& text) {
  tools::WriteFileAtomically(path.string(),
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Returns the ToolError message, or "" when work throws nothing; any other exception is not
// caught.
std::string ErrorOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const tools::ToolError& error) {
    return error.what();
  }
  return "";
}

// The umask is fixed to 022 around the write so the new file's mode is predictable, 0666 less 022
// being 0644. It is restored at once so other tests keep the process's own mask.
TEST(OutputFile, NewFileGetsTheUsualModeAndNoTemporaryStays) {
  testing_support::TempFolder folder;
  const mode_t mask = umask(022);
  Write(folder.path() / "out", "new");
  umask(mask);
  EXPECT_EQ(Contents(folder.path() / "out"), "new");
  EXPECT_EQ(Mode(folder.path() / "out"), 0644u);
  // Only "out": no temporary from the write may remain.
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"out"});
}

// 0604 is no usual default, so finding it afterwards shows the old file's mode was kept rather
// than a fresh one chosen.
TEST(OutputFile, ExistingFileKeepsItsMode) {
  testing_support::TempFolder folder;
  Put(folder.path() / "out", "old");
  chmod((folder.path() / "out").c_str(), 0604);
  Write(folder.path() / "out", "new");
  EXPECT_EQ(Contents(folder.path() / "out"), "new");
  EXPECT_EQ(Mode(folder.path() / "out"), 0604u);
}

// The chain link-to-link to link to elsewhere/target is followed to its end, and a dangling link
// gets its target made. Both links stay links instead of being replaced by plain files, and the
// listing shows no temporary beside either.
TEST(OutputFile, LinksAreWrittenThroughToTheirTarget) {
  testing_support::TempFolder folder;
  fs::create_directory(folder.path() / "elsewhere");
  Put(folder.path() / "elsewhere" / "target", "old");
  fs::create_symlink("elsewhere/target", folder.path() / "link");
  fs::create_symlink("link", folder.path() / "link-to-link");
  fs::create_symlink("elsewhere/new", folder.path() / "dangling");
  Write(folder.path() / "link-to-link", "new");
  Write(folder.path() / "dangling", "made");
  EXPECT_TRUE(fs::is_symlink(folder.path() / "link"));
  EXPECT_EQ(Contents(folder.path() / "elsewhere" / "target"), "new");
  EXPECT_EQ(Contents(folder.path() / "elsewhere" / "new"), "made");
  EXPECT_EQ(Names(folder.path()),
            (std::vector<std::string>{"dangling", "elsewhere", "elsewhere/new", "elsewhere/target",
                                      "link", "link-to-link"}));
}

// prepare puts something at the output path that must make the write fail; says is a piece of the
// expected message, found with find.
struct RefusedCase {
  const char* name;
  void (*prepare)(const fs::path& out);
  const char* says;
};

class Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, OneLineAndNothingChanges) {
  // Root is not held back by permission bits, so the ReadOnly write would succeed.
  if (std::string(GetParam().name) == "ReadOnly" && geteuid() == 0) {
    GTEST_SKIP() << "root may write any file";
  }
  testing_support::TempFolder folder;
  // The newline in the name tests that the message escapes it.
  const fs::path out = folder.path() / "out\nname";
  GetParam().prepare(out);
  const auto before = Names(folder.path());
  const std::string error = ErrorOf([&] { Write(out, "new"); });
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
  // The name's newline is escaped: the message stays one line.
  EXPECT_NE(error.find(tools::Quoted(out.string())), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  // An identical listing means nothing was made, removed or left behind by the failed write.
  EXPECT_EQ(Names(folder.path()), before);
}

// LinkLoop makes a link that names itself, so following it fails with the system's "Too many
// levels of symbolic links".
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    testing::Values(RefusedCase{"Folder", [](const fs::path& out) { fs::create_directory(out); },
                                "Is a directory"},
                    RefusedCase{"Fifo", [](const fs::path& out) { mkfifo(out.c_str(), 0666); },
                                "not a plain file"},
                    RefusedCase{"ReadOnly",
                                [](const fs::path& out) {
                                  Put(out, "old");
                                  chmod(out.c_str(), 0444);
                                },
                                "Permission denied"},
                    RefusedCase{
                        "LinkLoop",
                        [](const fs::path& out) { fs::create_symlink(out.filename(), out); },
                        "Too many levels"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The OutputFile goes out of scope without a commit, so its half-written data never replaces "old"
// and no temporary stays.
TEST(OutputFile, DroppedBeforeCommitLeavesTheOldFile) {
  testing_support::TempFolder folder;
  Put(folder.path() / "out", "old");
  {
    tools::OutputFile file((folder.path() / "out").string());
    file.Write("half");
  }
  EXPECT_EQ(Contents(folder.path() / "out"), "old");
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"out"});
}

// The lower file size limit is set in a forked child so the test process keeps its own. A child
// ended by a signal rather than by exiting is reported with the signal's number.
TEST(OutputFile, FileSizeLimitIsAWriteError) {
  testing_support::TempFolder folder;
  const pid_t child = fork();
  if (child == 0) {
    // Soft and hard limits of 4096 bytes; the 10000-byte write goes past them.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error =
        ErrorOf([&] { Write(folder.path() / "big", std::string(10000, 'x')); });
    // _exit skips the child's copy of exit handlers and destructors; status 0 tells the parent the
    // message named the right cause.
    _exit(error.find("File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Empty: after the failure neither "big" nor a temporary for it is left.
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{});
}

// The second file cannot take its name (a folder is in the way by then): the first gets its old
// contents back, or goes again when it is new.
TEST(CommitBoth, SecondFailingRestoresTheFirst) {
  // Runs once with an old pic1.raw and once without, each in a fresh folder.
  for (const bool first_existed : {true, false}) {
    testing_support::TempFolder folder;
    const fs::path one = folder.path() / "pic1.raw", two = folder.path() / "pic2.raw";
    if (first_existed) Put(one, "old");
    // Both files are written before either is committed.
    tools::OutputFile first(one.string()), second(two.string());
    first.Write("new1");
    second.Write("new2");
    // The folder appears at pic2.raw only after the writes, so the second file fails only when the
    // pair is committed, after the first could already have been placed.
    fs::create_directory(two);
    Put(two / "keeps", "it busy");
    const std::string error = ErrorOf([&] { tools::OutputFile::CommitBoth(first, second); });
    EXPECT_NE(error.find("pic2.raw"), std::string::npos) << error;
    if (first_existed) {
      EXPECT_EQ(Contents(one), "old");
      EXPECT_EQ(Names(folder.path()),
                (std::vector<std::string>{"pic1.raw", "pic2.raw", "pic2.raw/keeps"}));
    } else {
      EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"pic2.raw", "pic2.raw/keeps"}));
    }
  }
}

// pic1.raw is replaced and pic2.raw is created; the listing shows no temporaries.
TEST(CommitBoth, BothTakeTheirNames) {
  testing_support::TempFolder folder;
  const fs::path one = folder.path() / "pic1.raw", two = folder.path() / "pic2.raw";
  Put(one, "old1");
  tools::OutputFile first(one.string()), second(two.string());
  first.Write("new1");
  second.Write("new2");
  tools::OutputFile::CommitBoth(first, second);
  EXPECT_EQ(Contents(one), "new1");
  EXPECT_EQ(Contents(two), "new2");
  EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"pic1.raw", "pic2.raw"}));
}

// The last of three cannot take its name: the two before it get their old contents back, or go
// again when they are new.
TEST(CommitAll, LastFailingRestoresAllBefore) {
  testing_support::TempFolder folder;
  const fs::path one = folder.path() / "01.raw", two = folder.path() / "02.raw",
                 three = folder.path() / "03.raw";
  Put(one, "old1");
  tools::OutputFile first(one.string()), second(two.string()), third(three.string());
  first.Write("new1");
  second.Write("new2");
  third.Write("new3");
  fs::create_directory(three);
  Put(three / "keeps", "it busy");
  // An array of pointers in commit order, with the failing file last so the two before it must be
  // undone.
  tools::OutputFile* const all[] = {&first, &second, &third};
  const std::string error = ErrorOf([&] { tools::OutputFile::CommitAll(all); });
  EXPECT_NE(error.find("03.raw"), std::string::npos) << error;
  EXPECT_EQ(Contents(one), "old1");
  // 02.raw did not exist before, so it is gone again, while 01.raw has its old contents.
  EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"01.raw", "03.raw", "03.raw/keeps"}));
}

TEST(OutputFolder, MadeWithParentsAndGoneAgainUnlessKept) {
  testing_support::TempFolder folder;
  const fs::path deep = folder.path() / "a" / "b" / "c";
  {
    // The trailing slash is accepted and all three levels are made. Without Keep, leaving the
    // scope removes the folder, the frame written in it and the parents it made, as the empty
    // listing below shows.
    tools::OutputFolder made(deep.string() + "/");
    ASSERT_TRUE(fs::is_directory(deep));
    Write(deep / "frame", "ours");
  }
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{});
  {
    // "a/./b" makes only a and a/b; Keep leaves them in place after the scope ends.
    tools::OutputFolder made((folder.path() / "a" / "." / "b").string());
    made.Keep();
  }
  EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"a", "a/b"}));
}

TEST(OutputFolder, RefusedInOneLine) {
  testing_support::TempFolder folder;
  Put(folder.path() / "file", "x");
  // An existing plain file gives this exact message, with the name quoted.
  EXPECT_EQ(ErrorOf([&] { tools::OutputFolder f((folder.path() / "file").string()); }),
            tools::Quoted((folder.path() / "file").string()) + ": not a folder");
  // With a file as the parent, making the folder fails with the system's "Not a directory".
  EXPECT_NE(ErrorOf([&] {
              tools::OutputFolder f((folder.path() / "file" / "sub").string());
            }).find("cannot make the folder: Not a directory"),
            std::string::npos);
}

}  // namespace

namespace {

// "link/../new" is where the system takes it (beside link's target), for the folder made and the
// files written alike; "./new" is neither made nor written.
TEST(OutputFolder, NameThroughALinkAndUpIsResolvedOnce) {
  // canonical is needed because the temporary folder's own path may pass through links. ".." after
  // "link" goes up from the link's target, deep, to elsewhere, as the system resolves it, not back
  // to the temporary folder.
  testing_support::TempFolder folder;
  fs::create_directories(folder.path() / "elsewhere" / "deep");
  fs::create_directory_symlink("elsewhere/deep", folder.path() / "link");
  const std::string named = (folder.path() / "link" / ".." / "new").string();
  tools::OutputFolder made(named);
  made.Keep();
  // path() is the resolved folder, and PathOf gives a name inside it.
  EXPECT_EQ(made.path(), (fs::canonical(folder.path()) / "elsewhere" / "new").string());
  Write(made.PathOf("pic1.raw"), "x");
  EXPECT_EQ(Contents(folder.path() / "elsewhere" / "new" / "pic1.raw"), "x");
  // Reading the name lexically would have made "new" directly in the temporary folder.
  EXPECT_FALSE(fs::exists(folder.path() / "new"));
}

// An output that is an input of the run, however it is named, is refused and left alone.
TEST(OutputFile, AnInputIsNeverWrittenOver) {
  // Four names for one file (plain, with "./", through a symlink, and a hard link) are all
  // refused, so their text alone cannot be what decides.
  testing_support::TempFolder folder;
  const fs::path input = folder.path() / "input.raw";
  Put(input, "input");
  fs::create_symlink("input.raw", folder.path() / "link.raw");
  fs::create_hard_link(input, folder.path() / "hard.raw");
  // NoteInput registers the file for the run; ForgetInputs at the end clears the list so later
  // tests are unaffected, and EXPECT failures do not stop it being reached.
  tools::NoteInput(input.string());
  for (const char* name : {"input.raw", "./input.raw", "link.raw", "hard.raw"}) {
    const std::string output = (folder.path() / name).string();
    EXPECT_EQ(ErrorOf([&] { tools::RefuseIfInput(output); }),
              tools::Quoted(output) + ": cannot write: it is also an input of this run");
    // Write refuses on its own too, not only when RefuseIfInput is called first.
    EXPECT_NE(ErrorOf([&] { Write(output, "output"); }).find("also an input"), std::string::npos);
  }
  EXPECT_EQ(Contents(input), "input");
  // A different name in the same folder still writes normally.
  EXPECT_EQ(ErrorOf([&] { Write(folder.path() / "other.raw", "output"); }), "");
  tools::ForgetInputs();
}

}  // namespace
