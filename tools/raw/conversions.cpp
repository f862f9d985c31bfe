#include "tools/raw/conversions.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "tools/raw/file_bytes.h"
#include "tools/raw/image_file.h"
#include "tools/raw/image_loader.h"
#include "tools/raw/image_signature.h"
#include "tools/raw/png_writer.h"
#include "tools/raw/raw_picture.h"
#include "tools/raw/tool_error.h"

namespace raw {
namespace {

namespace fs = std::filesystem;

std::vector<RawPicture> Convert(const std::vector<std::string>& paths, const Command& command) {
  // Every image is read before anything is written, so a bad one leaves no output behind.
  std::vector<FittedPicture> fitted;
  for (const std::string& path : paths) fitted.push_back(LoadPicture(path, command.fit));
  return QuantizeTogether(fitted, command.quantize);
}

// The output folder, made when missing. If the run then fails, the folders it made are removed
// again (they hold nothing of ours by then).
class OutputFolder {
 public:
  explicit OutputFolder(const std::string& folder) {
    std::error_code error;
    fs::path missing;  // the outermost folder this run makes
    for (fs::path p = fs::path(folder).lexically_normal(); !p.empty() && !fs::exists(p, error);
         p = p.parent_path()) {
      missing = p;
      if (p == p.parent_path()) break;
    }
    if (!missing.empty()) {
      fs::create_directories(folder, error);
      if (error) throw FileError(folder, "cannot make the folder: " + error.message());
      made_ = missing;
      innermost_ = fs::path(folder).lexically_normal();
    } else if (!fs::is_directory(folder, error)) {
      throw FileError(folder, "not a folder");
    }
  }
  ~OutputFolder() {
    if (kept_ || made_.empty()) return;
    std::error_code error;
    for (fs::path p = innermost_; !p.empty(); p = p.parent_path()) {
      fs::remove(p, error);  // only empty folders go
      if (p == made_ || p == p.parent_path()) break;
    }
  }
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  void Keep() { kept_ = true; }

 private:
  fs::path made_, innermost_;
  bool kept_ = false;
};

}  // namespace

void MakePair(const Command& command) {
  const std::vector<RawPicture> pictures = Convert(command.files, command);
  OutputFolder folder(command.out_folder);
  const fs::path out(command.out_folder);
  // Both files are complete before either takes its name, and neither name is a folder the
  // rename would fail on: a failed pair leaves the old pair as it was.
  for (const char* name : {"pic1.raw", "pic2.raw"}) {
    if (fs::is_directory(out / name))
      throw FileError((out / name).string(), "cannot write: Is a directory");
  }
  StagedFile first((out / "pic1.raw").string(), EncodeRaw(pictures[0]));
  StagedFile second((out / "pic2.raw").string(), EncodeRaw(pictures[1]));
  first.Commit();
  second.Commit();
  folder.Keep();
}

void MakeRaw(const Command& command) {
  const std::vector<RawPicture> pictures = Convert({command.files[0]}, command);
  WriteFileAtomically(command.files[1], EncodeRaw(pictures[0]));
}

void MakePng(const Command& command) {
  const std::string& path = command.files[0];
  const FileHead head = ReadFileHead(path, kFileBytes);
  if (const std::optional<std::string> format = ImageFormatOf(head.bytes)) {
    throw FileError(path, "a " + *format + " image, not a RAW picture (bandsweep-raw to-raw " +
                              "makes one from it)");
  }
  const std::optional<RawPicture> picture = DecodeRaw(head.bytes);
  if (!picture) {
    throw FileError(path, "not a RAW picture (" + std::to_string(head.file_size) +
                              " bytes; a RAW picture has " + std::to_string(kFileBytes) + ")");
  }
  WriteFileAtomically(command.files[1],
                      command.aspect ? EncodeAspectPng(*picture) : EncodeIndexedPng(*picture));
  if (head.longer()) {
    // Not an error: the program itself loads such a file, reading only as far as this did.
    std::fprintf(stderr,
                 "bandsweep-raw: %s: note: %lld bytes, longer than a RAW picture; only the "
                 "first %d were read, as bandsweep reads them\n",
                 path.c_str(), head.file_size, kFileBytes);
  }
}

}  // namespace raw
