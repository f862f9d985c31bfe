/*
 * Writes whole files by staging the bytes in a hidden temporary file beside the destination,
 * syncing it, and renaming it over the destination in Commit. Each temporary name is also kept in
 * a fixed slot, so a handler for SIGINT, SIGTERM and SIGHUP can delete it before the signal ends
 * the process.
 */
#include "tools/raw/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/raw/tool_error.h"

namespace raw {
namespace {

std::string Reason() { return std::strerror(errno); }

// Temporary names of files being written, for a signal handler to remove if the user interrupts
// the run. A handler may only touch plain memory, hence fixed slots.
constexpr int kSlots = 4;
constexpr size_t kNameBytes = 4096;
char g_temp_names[kSlots][kNameBytes];
volatile sig_atomic_t g_slot_in_use[kSlots];

// After deleting, the default action is restored and the signal raised again, so the process ends
// as that signal would have ended it.
extern "C" void RemoveTemporaryFilesAndStop(int signal_number) {
  for (int i = 0; i < kSlots; ++i) {
    if (g_slot_in_use[i]) unlink(g_temp_names[i]);
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void CatchInterruptionsOnce() {
  static const bool installed = [] {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction old_action {};
      sigaction(signal_number, nullptr, &old_action);
      if (old_action.sa_handler != SIG_DFL) continue;  // leave an ignored signal ignored
      struct sigaction action {};
      action.sa_handler = RemoveTemporaryFilesAndStop;
      sigemptyset(&action.sa_mask);
      sigaction(signal_number, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

int TakeSlot(const std::string& temp_path) {
  if (temp_path.size() >= kNameBytes) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (!g_slot_in_use[i]) {
      // The name is copied before the slot is marked in use, so the handler never reads half a
      // name; a long name or four busy slots gives -1, leaving that file unremoved on
      // interruption.
      std::memcpy(g_temp_names[i], temp_path.c_str(), temp_path.size() + 1);
      g_slot_in_use[i] = 1;
      return i;
    }
  }
  return -1;
}

void ReleaseSlot(int slot) {
  if (slot >= 0) g_slot_in_use[slot] = 0;
}

mode_t NewFileMode() {
  // The mask can only be read by setting it, so it is put back at once; with mask 022 the mode is
  // 0644, as a plain create would give, rather than mkstemp's 0600.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

StagedFile::StagedFile(const std::string& path, std::span<const uint8_t> bytes) : path_(path) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // Built piece by piece: GCC 12 at -O3 sees a false overlap in a chain of string additions.
  std::string temp_name = ".";
  // For out/a.raw the template is out/.a.raw.XXXXXX; staying in the destination's folder keeps the
  // rename within one file system.
  temp_name += target.filename().string();
  temp_name += ".XXXXXX";
  temp_path_ = (folder / temp_name).string();

  CatchInterruptionsOnce();
  const int fd = mkstemp(temp_path_.data());
  if (fd < 0) throw FileError(path, "cannot write: " + Reason());
  slot_ = TakeSlot(temp_path_);

  int error = fchmod(fd, NewFileMode()) == 0 ? 0 : errno;
  size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
    } else if (wrote == 0) {
      error = EIO;
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;  // EINVAL: cannot sync
  if (close(fd) != 0 && error == 0) error = errno;
  // A throwing constructor gets no destructor call, so the temporary file and slot are cleaned up
  // here.
  if (error != 0) {
    unlink(temp_path_.c_str());
    ReleaseSlot(slot_);
    slot_ = -1;
    temp_path_.clear();
    throw FileError(path, std::string("cannot write: ") + std::strerror(error));
  }
}

StagedFile::~StagedFile() {
  if (!temp_path_.empty()) unlink(temp_path_.c_str());
  ReleaseSlot(slot_);
}

void StagedFile::Commit() {
  if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    // errno is saved before unlink can change it.
    const std::string reason = Reason();
    unlink(temp_path_.c_str());
    ReleaseSlot(slot_);
    slot_ = -1;
    temp_path_.clear();
    throw FileError(path_, "cannot write: " + reason);
  }
  ReleaseSlot(slot_);
  slot_ = -1;
  temp_path_.clear();
}

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
  StagedFile file(path, bytes);
  file.Commit();
}

}  // namespace raw
