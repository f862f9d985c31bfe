// The folder outputs go to. A missing one is made, with its parents, as mkdir -p makes it; if the
// run then fails or a signal ends it, the folders it made go again, but only those left empty once
// the run's own files are gone: a file someone else put there meanwhile keeps its folder. An
// existing folder must be one the user may write in.
//
// The folder's name is resolved once, links and ".." as the system follows them, and everything
// is made and written at that resolved path: "link/../new", where link leads elsewhere, is
// elsewhere's neighbour "new" for the check, the making and the writing alike.
#pragma once

#include <string>

#include "tools/common/cleanup_on_signal.h"

namespace tools {

class OutputFolder {
 public:
  // Throws ToolError naming folder when it is no folder, cannot be made or cannot be written in.
  explicit OutputFolder(const std::string& folder);
  // Removes the folders it made, where empty, unless kept.
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // The run succeeded: the folders stay.
  void Keep();

  // The folder as resolved, and the path of a file named name in it.
  const std::string& path() const { return innermost_; }
  std::string PathOf(const std::string& name) const {
    return innermost_ == "/" ? "/" + name : innermost_ + "/" + name;
  }

 private:
  std::string outermost_made_;  // empty when the folder was there already
  std::string innermost_;
  Tracked tracked_;
};

// The folder a file name is in: "." for a bare name.
std::string FolderOf(const std::string& path);

// The last part of a file name: "c" for "a/b/c".
std::string BaseName(const std::string& path);

}  // namespace tools
