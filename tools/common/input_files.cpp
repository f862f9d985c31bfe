/*
 * Keeps the device and inode of every noted input in one process-wide list; IsInput and
 * RefuseIfInput match a file against it by identity, and ForgetInputs empties it between runs.
 */
#include "tools/common/input_files.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "tools/common/tool_error.h"

namespace tools {
namespace {

using Identity = std::pair<dev_t, ino_t>;

std::vector<Identity>& Inputs() {
  static std::vector<Identity> inputs;
  return inputs;
}

}  // namespace

void NoteInput(const std::string& path) {
  struct stat st;
  // stat follows links, so a link is noted as its target.
  if (stat(path.c_str(), &st) == 0) Inputs().emplace_back(st.st_dev, st.st_ino);
}

bool IsInput(const struct stat& st) {
  return std::ranges::find(Inputs(), Identity{st.st_dev, st.st_ino}) != Inputs().end();
}

void ForgetInputs() { Inputs().clear(); }

void RefuseIfInput(const std::string& output) {
  struct stat st;
  if (stat(output.c_str(), &st) == 0 && IsInput(st)) {
    throw FileError(output, "cannot write: it is also an input of this run");
  }
}

}  // namespace tools
