#include "tools/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "tools/common/input_files.h"
#include "tools/common/tool_error.h"

namespace tools {
namespace {

constexpr int kMaxLinks = 40;  // as many as the system follows in a path

std::string FolderPrefix(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string LastPart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The temporary name for a file named base: hidden, with mkstemp's six letters, and no longer
// than a name may be, so that a destination whose own name is as long as that can still be
// written. A long base is cut short, at the start of a character rather than inside one.
std::string TemporaryName(const std::string& base) {
  constexpr size_t kAdded = 8;  // the dot before, the dot and six letters after
  size_t keep = std::min(base.size(), static_cast<size_t>(NAME_MAX) - kAdded);
  while (keep > 0 && keep < base.size() &&
         (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) {
    --keep;  // a UTF-8 continuation byte
  }
  // Appended piece by piece: GCC 12 at -O3 takes "." + string for an overlapping copy.
  std::string name = ".";
  name.append(base, 0, keep);
  name += ".XXXXXX";
  return name;
}

// Whether a file made in folder can be renamed to a name in other: both on one file system.
bool OnOneFileSystem(const std::string& folder, const std::string& other) {
  struct stat a, b;
  return stat(folder.c_str(), &a) == 0 && stat(other.empty() ? "." : other.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev;
}

// Where writing to path ends up: path itself, or the file its chain of links points to.
std::string LinkTarget(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(at.c_str(), target.data(), target.size());
    if (length < 0) return at;
    target.resize(static_cast<size_t>(length));
    at = target.starts_with('/') ? target : FolderPrefix(at) + target;
  }
  throw SystemError(path, "cannot write", ELOOP);
}

mode_t NewFileMode() {
  // mkstemp makes the file private; a new output gets the mode any new file would get.
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// The owner and group of the file replaced, as far as the user may give them (root always may).
void KeepOwner(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return;
  if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return;
}

}  // namespace

OutputFile::OutputFile(const OutputName& name, const std::string& temp_folder)
    : path_(name.shown), destination_(LinkTarget(name.write_to)) {
  const size_t slash = destination_.rfind('/');
  const std::string base = destination_.substr(slash == std::string::npos ? 0 : slash + 1);
  struct stat old;
  const bool exists = stat(destination_.c_str(), &old) == 0;
  if (base.empty() || (exists && S_ISDIR(old.st_mode)))
    throw SystemError(path_, "cannot write", EISDIR);
  if (exists && !S_ISREG(old.st_mode)) throw FileError(path_, "cannot write: not a plain file");
  if (exists && IsInput(old))
    throw FileError(path_, "cannot write: it is also an input of this run");
  if (exists && access(destination_.c_str(), W_OK) != 0) {
    throw SystemError(path_, "cannot write", errno);
  }

  // Apart only where the rename into place can follow: a link to another disk is written beside
  // its target, as any single file is.
  staged_ = !temp_folder.empty() && OnOneFileSystem(temp_folder, FolderPrefix(destination_));
  temp_path_ = staged_ ? temp_folder + "/" + TemporaryName(LastPart(name.write_to))
                       : FolderPrefix(destination_) + TemporaryName(base);
  {
    // A signal waits until its handler knows the new file by name.
    const SignalsHeld held;
    fd_ = mkostemp(temp_path_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      const int error = errno;
      temp_path_.clear();
      throw SystemError(path_, "cannot write", error);
    }
    try {
      if (!staged_) tracked_ = Tracked::File(temp_path_);
    } catch (const ToolError&) {
      close(fd_);
      unlink(temp_path_.c_str());
      throw;
    }
  }
  if (exists) KeepOwner(fd_, old);
  if (fchmod(fd_, exists ? old.st_mode & 07777 : NewFileMode()) != 0) Fail(errno);
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) unlink(temp_path_.c_str());
  temp_path_.clear();
  tracked_.Forget();
}

void OutputFile::Fail(int error) {
  Discard();
  throw SystemError(path_, "cannot write", error);
}

void OutputFile::Write(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd_, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) Fail(wrote < 0 ? errno : EIO);
    bytes = bytes.subspan(static_cast<size_t>(wrote));
  }
}

void OutputFile::Finish(bool sync) {
  // On the disk before it has its name, so no crash leaves an empty or partial file under it.
  if (sync && fsync(fd_) != 0 && errno != EINVAL) Fail(errno);  // EINVAL: cannot be synced
  const int closed = close(fd_);
  fd_ = -1;
  if (closed != 0 && errno != EINTR) Fail(errno);
}

void OutputFile::Place(bool keep_old) {
  if (keep_old && renameat2(AT_FDCWD, temp_path_.c_str(), AT_FDCWD, destination_.c_str(),
                            RENAME_EXCHANGE) == 0) {
    old_kept_ = true;  // the temporary name holds the old file now
    placed_ = true;
    return;
  }
  // Without an old file to keep, undoing is removing; a file system that cannot swap two names
  // replaces the old file for good, and then undoing leaves the new one.
  const bool was_new = keep_old && errno == ENOENT;
  if (std::rename(temp_path_.c_str(), destination_.c_str()) != 0) Fail(errno);
  temp_path_.clear();
  tracked_.Forget();
  undo_removes_ = was_new;
  placed_ = true;
}

void OutputFile::Undo() {
  if (!placed_) return;
  if (old_kept_) {
    renameat2(AT_FDCWD, temp_path_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_EXCHANGE);
    old_kept_ = false;
  } else if (undo_removes_) {
    unlink(destination_.c_str());
  }
  placed_ = false;
}

void OutputFile::Commit() {
  Finish(true);
  Place(false);
}

void OutputFile::CommitBoth(OutputFile& first, OutputFile& second) {
  OutputFile* const both[] = {&first, &second};
  CommitAll(both);
}

void OutputFile::CommitAll(std::span<OutputFile* const> files) {
  const SignalsHeld held;
  for (OutputFile* file : files) file->Finish(true);
  size_t placed = 0;
  try {
    // Each but the last keeps the file it replaces until all are in place; the last needs not.
    for (; placed < files.size(); ++placed) files[placed]->Place(placed + 1 < files.size());
  } catch (const ToolError&) {
    while (placed > 0) {
      files[--placed]->Undo();
      files[placed]->Discard();
    }
    throw;
  }
  for (OutputFile* file : files) file->Discard();  // the old files, where there were any
}

void OutputFile::CommitMany(std::span<const std::unique_ptr<OutputFile>> files) {
  // One flush of the file system the files put apart are on puts them all on the disk; the others
  // were flushed as they were closed.
  for (const auto& file : files) {
    if (!file->staged_) continue;
    const int fd = open(FolderPrefix(file->temp_path_).append(".").c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || syncfs(fd) != 0) {
      const int error = errno;
      if (fd >= 0) close(fd);
      file->Fail(error);
    }
    close(fd);
    break;
  }
  for (const auto& file : files) {
    if (file->fd_ >= 0) file->Finish(!file->staged_);
  }
  // All in place or none: each old file is kept under the new one's temporary name until every
  // new one has its name, and a rename that fails puts back those done before it.
  size_t placed = 0;
  try {
    for (; placed < files.size(); ++placed) files[placed]->Place(true);
  } catch (const ToolError&) {
    while (placed > 0) files[--placed]->Undo();
    throw;
  }
  for (const auto& file : files) file->Discard();  // the old files
}

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
  OutputFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace tools
