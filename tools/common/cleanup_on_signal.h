// What a tool is in the middle of writing, kept where a signal handler can find it: when a signal
// whose default action ends the process arrives, the temporary files and the folders the run made
// are removed, and the process then ends as that signal would have ended it.
//
// Signals the parent ignored stay ignored (a hang-up under nohup does not end the run), and a
// signal someone else already handles (a sanitizer's, for instance) keeps its handler. The
// file-size limit (ulimit -f) is not a signal to die of: the write that crosses it fails, and the
// tool reports that as any other write error.
#pragma once

#include <string>

namespace tools {

// A registration; it ends with Forget or the object's end.
class Tracked {
 public:
  Tracked() = default;
  ~Tracked() { Forget(); }
  Tracked(Tracked&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  Tracked& operator=(Tracked&& other) noexcept;
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  // A file to remove. Throws ToolError when the name is too long to keep.
  static Tracked File(const std::string& path);
  // Folders the run made, outermost to innermost (the same folder when it made one): on a signal
  // the plain files in innermost go, then innermost and each folder above it up to outermost.
  static Tracked Folders(const std::string& outermost, const std::string& innermost);

  void Forget();

 private:
  explicit Tracked(int slot) : slot_(slot) {}
  int slot_ = -1;
};

// Removes the plain files in innermost, then innermost and every folder above it up to
// outermost, each only when it is empty by then. Safe in a signal handler.
void RemoveMadeFolders(const char* outermost, const char* innermost);

// While one of these lives, a signal that would end the process waits until it is gone, so that
// steps which belong together (putting a pair of files in place) are never cut in two.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

}  // namespace tools
