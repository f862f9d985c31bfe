#include "tools/raw/conversions.h"

#include <cstdio>
#include <string>

#include "tools/common/input_files.h"
#include "tools/common/output_file.h"
#include "tools/common/output_folder.h"
#include "tools/common/tool_error.h"
#include "tools/raw/image_file.h"
#include "tools/raw/image_loader.h"
#include "tools/raw/image_signature.h"
#include "tools/raw/png_writer.h"
#include "tools/raw/raw_picture.h"
#include "tools/raw/threaded_quantizer.h"

namespace raw {
namespace {

constexpr char kFirstPicture[] = "pic1.raw";
constexpr char kSecondPicture[] = "pic2.raw";

std::vector<RawPicture> Convert(const std::vector<std::string>& paths, const Command& command) {
  // Every image is read before anything is written, so a bad one leaves no output behind.
  std::vector<FittedPicture> fitted;
  for (const std::string& path : paths) fitted.push_back(LoadPicture(path, command.fit));
  return QuantizeTogether(fitted, command.quantize);
}

// The inputs are known before anything is read, so that an output that is one of them is
// refused before the work rather than after it.
void NoteInputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
  for (const std::string& input : inputs) tools::NoteInput(input);
  for (const std::string& output : outputs) tools::RefuseIfInput(output);
}

// One file into its folder, made when missing.
void WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes) {
  tools::OutputFolder folder(tools::FolderOf(path));
  tools::OutputFile file(tools::OutputName(path, folder.PathOf(tools::BaseName(path))));
  file.Write(bytes);
  file.Commit();
  folder.Keep();
}

}  // namespace

void MakePair(const Command& command) {
  const std::string prefix = command.out_folder + "/";
  NoteInputs(command.files, {prefix + kFirstPicture, prefix + kSecondPicture});
  const std::vector<RawPicture> pictures = Convert(command.files, command);
  tools::OutputFolder folder(command.out_folder);
  // Both files are complete before either takes its name; if the second cannot take it, the
  // first gets its old contents back: a failed pair leaves the old pair as it was.
  tools::OutputFile first(tools::OutputName(prefix + kFirstPicture, folder.PathOf(kFirstPicture)));
  tools::OutputFile second(tools::OutputName(prefix + kSecondPicture, folder.PathOf(kSecondPicture)));
  first.Write(EncodeRaw(pictures[0]));
  second.Write(EncodeRaw(pictures[1]));
  tools::OutputFile::CommitBoth(first, second);
  folder.Keep();
}

void MakeRaw(const Command& command) {
  NoteInputs({command.files[0]}, {command.files[1]});
  const std::vector<RawPicture> pictures = Convert({command.files[0]}, command);
  WriteOutput(command.files[1], EncodeRaw(pictures[0]));
}

void MakePng(const Command& command) {
  const std::string& path = command.files[0];
  NoteInputs({path}, {command.files[1]});
  const FileHead head = ReadFileHead(path, kFileBytes);
  if (const std::optional<std::string> format = ImageFormatOf(head.bytes)) {
    throw tools::FileError(
        path,
        "a " + *format + " image, not a RAW picture (bandsweep-raw to-raw " + "makes one from it)");
  }
  const std::optional<RawPicture> picture = DecodeRaw(head.bytes);
  if (!picture) {
    throw tools::FileError(path, "not a RAW picture (" + std::to_string(head.file_size) +
                                     " bytes; a RAW picture has " + std::to_string(kFileBytes) +
                                     ")");
  }
  WriteOutput(command.files[1],
              command.aspect ? EncodeAspectPng(*picture) : EncodeIndexedPng(*picture));
  if (head.longer()) {
    // Not an error: the program itself loads such a file, reading only as far as this did.
    std::fprintf(stderr,
                 "bandsweep-raw: %s: note: %lld bytes, longer than a RAW picture; only the "
                 "first %d were read, as bandsweep reads them\n",
                 tools::Quoted(path).c_str(), head.file_size, kFileBytes);
  }
}

}  // namespace raw
