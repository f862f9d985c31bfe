/*
 * Writes each output under a hidden temporary name beside its final path and renames it into place
 * in Commit. The constructor makes the temporary with mkstemp and copies its path into a fixed
 * buffer, with a flag that the handler installed by RemoveTemporaryFilesOnSignals reads to unlink
 * it. Calls go constructor, any Writes, then Commit; Commit and the destructor clear the flag, and
 * without a Commit the destructor removes the temporary.
 */
#include "tools/record/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace record {
namespace {

// The temporary file being written, for the signal handler. Only one is open at a time.
char pending_temp[4096];
// Set only once pending_temp holds a whole path, so the handler never unlinks a half-copied name.
volatile sig_atomic_t pending = 0;

// After unlinking, the default action is restored and the signal raised again, so the process ends
// as that signal would end it.
void RemovePendingAndDie(int signal_number) {
  if (pending) unlink(pending_temp);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

mode_t FileMode() {
  // mkstemp makes the file private; a finished output gets the mode any new file would get.
  static const mode_t mode = [] {
    // umask can only be read by setting it, so it is set to 0 and put straight back; a mask of 022
    // gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

}  // namespace

std::string Describe(const std::string& path, int error) {
  return "'" + path + "': " + std::strerror(error);
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  const size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // For "out/a.gif" the temporary is "out/.a.gif.XXXXXX": in the same folder, so the rename stays
  // on one file system.
  temp_path_ = folder + "." + name + ".XXXXXX";
  // The >= leaves room for the terminating null that memcpy copies.
  if (temp_path_.size() >= sizeof pending_temp) throw OutputError("path too long: " + path_);

  const int fd = mkstemp(temp_path_.data());
  if (fd < 0) throw OutputError("cannot write " + Describe(path_, errno));
  std::memcpy(pending_temp, temp_path_.c_str(), temp_path_.size() + 1);
  pending = 1;
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr || fchmod(fd, FileMode()) != 0) {
    // The destructor will not run for a constructor that throws: leave no temporary file.
    const int error = errno;
    if (stream_ != nullptr) {
      std::fclose(stream_);
      stream_ = nullptr;
    } else {
      close(fd);
    }
    unlink(temp_path_.c_str());
    pending = 0;
    errno = error;
    Fail("cannot write ");
  }
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (!temp_path_.empty()) {
    pending = 0;
    unlink(temp_path_.c_str());
  }
}

void OutputFile::Fail(const char* what) const {
  // A failure that left errno at 0 is reported as EIO.
  throw OutputError(what + Describe(path_, errno != 0 ? errno : EIO));
}

void OutputFile::Write(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) Fail("cannot write ");
}

void OutputFile::Commit() {
  // Zeroed so that a flush failure which sets no errno reports EIO rather than an older code.
  errno = 0;
  const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
  const int closed = std::fclose(stream_);
  // Nulled even on failure, so the destructor does not close the stream again but still unlinks
  // the temporary.
  stream_ = nullptr;
  if (!flushed || closed != 0) Fail("cannot write ");
  if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) Fail("cannot write ");
  // Cleared only after the rename succeeds; if it throws, the destructor still removes the
  // temporary.
  pending = 0;
  temp_path_.clear();
}

void RemoveTemporaryFilesOnSignals() {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
    std::signal(signal_number, RemovePendingAndDie);
}

}  // namespace record
