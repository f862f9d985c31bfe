#include "tools/common/output_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "tools/common/tool_error.h"

namespace tools {
namespace {

// The folder as the system finds it: the part that exists with its links and ".." steps
// followed, the rest without "." or ".." steps, no slash at the end.
std::string Resolved(const std::string& folder) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::weakly_canonical(folder, error);
  // A part that cannot be looked into is reported when the folder is checked.
  if (error) path = std::filesystem::path(folder).lexically_normal();
  std::string normal = path.string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal.empty() ? "." : normal;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

OutputFolder::OutputFolder(const std::string& folder) : innermost_(Resolved(folder)) {
  // The folders to make, innermost first: every one that is missing.
  std::vector<std::string> missing;
  struct stat st;
  std::string at = innermost_;
  while (stat(at.c_str(), &st) != 0) {
    const int error = errno;
    if (error != ENOENT || at == FolderOf(at))
      throw SystemError(folder, "cannot make the folder", error);
    missing.push_back(at);
    at = FolderOf(at);
  }
  if (!S_ISDIR(st.st_mode)) {
    throw missing.empty() ? FileError(folder, "not a folder")
                          : SystemError(folder, "cannot make the folder", ENOTDIR);
  }
  if (!missing.empty()) {
    outermost_made_ = missing.back();
    tracked_ = Tracked::Folders(outermost_made_, innermost_);
    for (auto make = missing.rbegin(); make != missing.rend(); ++make) {
      if (mkdir(make->c_str(), 0777) != 0) {
        const int error = errno;
        RemoveMadeFolders(outermost_made_.c_str(), innermost_.c_str());
        outermost_made_.clear();
        throw SystemError(folder, "cannot make the folder", error);
      }
    }
  }
  if (access(innermost_.c_str(), W_OK | X_OK) != 0) {
    const int error = errno;
    if (!outermost_made_.empty()) RemoveMadeFolders(outermost_made_.c_str(), innermost_.c_str());
    outermost_made_.clear();
    throw SystemError(folder, "cannot write in the folder", error);
  }
}

OutputFolder::~OutputFolder() {
  if (!outermost_made_.empty()) RemoveMadeFolders(outermost_made_.c_str(), innermost_.c_str());
}

void OutputFolder::Keep() {
  outermost_made_.clear();
  tracked_.Forget();
}

}  // namespace tools
