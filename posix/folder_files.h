// The PC's files from a folder of this computer's, for the program and the recorder.
//
// Pipes and devices are files too, and may never deliver: one that has nothing to read within a
// short time counts as a file that cannot be opened (the picture and the colour table stay as
// they were), and once open, a file gets a bounded time to deliver all it will.
#pragma once

#include <fcntl.h>

#include <memory>
#include <string>
#include <string_view>

#include "machine/back_end.h"

namespace posix {

class FolderFiles final : public pc::Files {
 public:
  // Names are looked up in the folder open as dir_fd (the current folder: AT_FDCWD), which stays
  // the caller's. shown_as: how the folder is named in a message, before the file's name; "" and
  // "." name none.
  explicit FolderFiles(int dir_fd = AT_FDCWD, std::string_view shown_as = {});

  std::unique_ptr<pc::OpenFile> Open(std::string_view name, std::string& why_not) override;
  std::string Shown(std::string_view name) const override;

 private:
  int dir_fd_;
  std::string shown_as_;
};

}  // namespace posix
