// Files the tools write appear whole or not at all. Each is written under a temporary name in the
// folder it goes to, flushed to the disk, and only then renamed into place; on every way out
// before that (an error, an exception, a signal that ends the process) the temporary file goes.
//
// A destination that is a symbolic link is written through: the link stays and its target gets
// the new contents. An existing file keeps its mode (and its owner, where the user may keep it);
// a file the user may not write is refused, as is one that is no plain file, and so is a file
// the run reads (see input_files.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "tools/common/cleanup_on_signal.h"

namespace tools {

// A file to write: its name as the user gave it, for messages, and the path it is written at, the
// same file as the tool resolved it (see output_folder.h).
struct OutputName {
  OutputName(std::string path) : shown(path), write_to(std::move(path)) {}  // the same spelling
  OutputName(std::string shown_as, std::string path)
      : shown(std::move(shown_as)), write_to(std::move(path)) {}
  std::string shown;
  std::string write_to;
};

class OutputFile {
 public:
  // Creates the temporary file. Throws ToolError naming path when the destination cannot be
  // written.
  explicit OutputFile(std::string path) : OutputFile(OutputName(std::move(path))) {}
  // With temp_folder, the temporary file is made there instead of beside the destination, and
  // left to whoever tracks that folder to remove on a signal.
  explicit OutputFile(const OutputName& name, const std::string& temp_folder = {});
  // Removes the temporary file unless the output was put in place.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Throws ToolError when the bytes cannot be written, a full disk or the file-size limit too.
  void Write(std::span<const uint8_t> bytes);
  void Write(std::string_view bytes) {
    Write(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }

  // Flushes the file to the disk and gives it its name. Throws ToolError.
  void Commit();

  // Closes the file, written in full, to be put in place by CommitMany. Throws ToolError.
  void Close() { Finish(false); }

  // Puts both in place, or neither: when the second cannot take its name, the first gets its
  // old contents back (or goes again, if it is new). Throws ToolError.
  static void CommitBoth(OutputFile& first, OutputFile& second);

  // Puts them all in place, or none: when one cannot take its name, those before it get their
  // old contents back (or go again, if they are new). Throws ToolError.
  static void CommitAll(std::span<OutputFile* const> files);

  // Puts files of one folder in place one by one, each as Commit does, but with one flush to the
  // disk for all of them: a folder of thousands of frames costs seconds less. The files may be
  // closed already. Throws ToolError.
  static void CommitMany(std::span<const std::unique_ptr<OutputFile>> files);

 private:
  [[noreturn]] void Fail(int error);
  // Closes the file; with sync, once it is on the disk.
  void Finish(bool sync);
  // Renames the temporary file into place, keeping the file it replaces under the temporary
  // name when keep_old (old_kept_ says whether there was one).
  void Place(bool keep_old);
  void Undo();
  void Discard();

  std::string path_;         // as the user named it, for messages
  std::string destination_;  // where it goes: path_, or the target path_ links to
  std::string temp_path_;
  int fd_ = -1;
  bool old_kept_ = false;
  bool placed_ = false;
  Tracked tracked_;
};

// The whole file, in one go.
void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace tools
