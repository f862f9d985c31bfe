// What a tool is in the middle of writing, kept where a signal handler can find it: when a signal
// whose default action ends the process arrives, the temporary files are removed, and the folders
// the run made where they hold nothing else; the process then ends as that signal would have ended
// it. A file the run did not write is never removed, even in a folder the run made.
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
  // innermost and each folder above it up to outermost go, as long as they are empty.
  static Tracked Folders(const std::string& outermost, const std::string& innermost);
  // A hidden folder of the run's own whose files it names with prefix: on a signal those files
  // go, then the folder if that left it empty.
  static Tracked Staging(const std::string& folder, const std::string& prefix);

  void Forget();

 private:
  explicit Tracked(int slot) : slot_(slot) {}
  int slot_ = -1;
};

// Removes innermost, then every folder above it up to outermost, stopping at the first that
// holds anything (rmdir, never a recursive delete). Safe in a signal handler.
void RemoveMadeFolders(const char* outermost, const char* innermost);

// Removes the files in folder whose names start with prefix, then folder if it is empty by then.
// Safe in a signal handler.
void RemoveStaging(const char* folder, const char* prefix);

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
