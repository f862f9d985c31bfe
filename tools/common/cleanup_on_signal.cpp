#include "tools/common/cleanup_on_signal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "posix/ending_signals.h"
#include "tools/common/tool_error.h"

namespace tools {
namespace {

// A handler may only touch plain memory, hence fixed slots with fixed room for names.
constexpr int kSlots = 64;  // a batch of frames, and room to spare
constexpr size_t kNameBytes = 4096;

enum Kind : sig_atomic_t { kFree = 0, kFile = 1, kFolders = 2, kStaging = 3 };

struct Slot {
  volatile sig_atomic_t kind = kFree;
  char path[kNameBytes];
  char outermost[kNameBytes];  // for kFolders; for kStaging, the prefix of its files' names
};
Slot g_slots[kSlots];

volatile sig_atomic_t g_held = 0;      // a SignalsHeld is alive
volatile sig_atomic_t g_deferred = 0;  // the signal that came meanwhile

// Faults of the process itself cannot wait: returning would only repeat them.
bool IsFault(int signal_number) {
  return signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE ||
         signal_number == SIGILL || signal_number == SIGTRAP || signal_number == SIGSYS;
}

void RemoveEverything() {
  for (Slot& slot : g_slots) {
    if (slot.kind == kFile) unlink(slot.path);
  }
  // The last made first: a folder made inside another must be gone before the outer one can go.
  for (int i = kSlots - 1; i >= 0; --i) {
    if (g_slots[i].kind == kFolders) RemoveMadeFolders(g_slots[i].outermost, g_slots[i].path);
    if (g_slots[i].kind == kStaging) RemoveStaging(g_slots[i].path, g_slots[i].outermost);
  }
}

[[noreturn]] void EndAs(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal_number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // delivered here when raised inside the handler
  _exit(128 + signal_number);               // not reached
}

extern "C" void OnEndingSignal(int signal_number, siginfo_t* info, void*) {
  // The kernel signals a write past the file-size limit as if the process had sent it itself;
  // the write then fails with EFBIG, which the tool reports.
  if (signal_number == SIGXFSZ && info != nullptr && info->si_code == SI_USER &&
      info->si_pid == getpid()) {
    return;
  }
  if (g_held && !IsFault(signal_number)) {
    g_deferred = signal_number;
    return;
  }
  RemoveEverything();
  EndAs(signal_number);
}

void CatchEndingSignalsOnce() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = OnEndingSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal_number : posix::kEndingSignals) sigaddset(&action.sa_mask, signal_number);
    auto install = [&](int signal_number) {
      struct sigaction old {};
      if (sigaction(signal_number, nullptr, &old) != 0) return;
      const bool plain = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL;
      if (plain) sigaction(signal_number, &action, nullptr);
    };
    posix::ForEachEndingSignal(install);
    return true;
  }();
  (void)installed;
}

int Take(Kind kind, const std::string& path, const std::string& outermost) {
  if (path.size() >= kNameBytes || outermost.size() >= kNameBytes) {
    throw FileError(path, "the name is too long");
  }
  CatchEndingSignalsOnce();
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = g_slots[i];
    if (slot.kind != kFree) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    std::memcpy(slot.outermost, outermost.c_str(), outermost.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.kind = kind;
    return i;
  }
  throw FileError(path, "too many files at once");
}

}  // namespace

Tracked& Tracked::operator=(Tracked&& other) noexcept {
  if (this != &other) {
    Forget();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

Tracked Tracked::File(const std::string& path) { return Tracked(Take(kFile, path, "")); }

Tracked Tracked::Folders(const std::string& outermost, const std::string& innermost) {
  return Tracked(Take(kFolders, innermost, outermost));
}

Tracked Tracked::Staging(const std::string& folder, const std::string& prefix) {
  return Tracked(Take(kStaging, folder, prefix));
}

void Tracked::Forget() {
  if (slot_ >= 0) g_slots[slot_].kind = kFree;
  slot_ = -1;
}

void RemoveMadeFolders(const char* outermost, const char* innermost) {
  // Only plain calls here: this runs in signal handlers too.
  char path[kNameBytes];
  const size_t length = strnlen(innermost, kNameBytes - 1);
  std::memcpy(path, innermost, length);
  path[length] = '\0';
  const size_t outer_length = strnlen(outermost, kNameBytes - 1);
  for (;;) {
    // A folder not made yet (the signal came while they were being made) is no reason to stop;
    // one that holds anything is someone's, and so is every folder above it.
    if (rmdir(path) != 0 && errno != ENOENT) return;
    if (std::strlen(path) <= outer_length) return;
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return;
    *slash = '\0';
  }
}

void RemoveStaging(const char* folder, const char* prefix) {
  // Only plain calls here: this runs in signal handlers too.
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    const size_t prefix_length = strnlen(prefix, kNameBytes - 1);
    alignas(8) char entries[4096];
    long got;
    while ((got = syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0) {
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
        if (entry->d_type != DT_DIR && std::strncmp(entry->d_name, prefix, prefix_length) == 0) {
          unlinkat(fd, entry->d_name, 0);
        }
        at += entry->d_reclen;
      }
    }
    close(fd);
  }
  rmdir(folder);
}

SignalsHeld::SignalsHeld() { g_held = 1; }

SignalsHeld::~SignalsHeld() {
  g_held = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (const int signal_number = g_deferred; signal_number != 0) {
    RemoveEverything();
    EndAs(signal_number);
  }
}

}  // namespace tools
