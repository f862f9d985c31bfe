#include "tools/raw/conversions.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/common/input_files.h"
#include "tools/common/output_file.h"
#include "tools/common/output_folder.h"
#include "tools/common/tool_error.h"
#include "tools/raw/decode/image_file.h"
#include "tools/raw/decode/image_signature.h"
#include "tools/raw/decode/picture_loads.h"
#include "tools/raw/encode/png_writer.h"
#include "tools/raw/encode/raw_picture.h"
#include "tools/raw/encode/set_names.h"
#include "tools/raw/quantise/palette_file.h"
#include "tools/raw/quantise/threaded_quantizer.h"

namespace raw {
namespace {

constexpr char kFirstPicture[] = "pic1.raw";
constexpr char kSecondPicture[] = "pic2.raw";

// The fixed palette's colours, or none when the palette is made for the images.
std::vector<Rgb8> FixedColours(const std::string& palette) {
  if (palette.empty()) return {};
  if (std::vector<Rgb8> named = NamedPalette(palette); !named.empty()) return named;
  const FileHead head = ReadFileHead(palette, kMostPaletteBytes + 1);
  tools::Outcome<std::vector<Rgb8>> colours = ParsePalette(head.bytes);
  if (!colours.ok()) throw tools::FileError(palette, colours.failure().message);
  return std::move(colours.value());
}

std::vector<RawPicture> Convert(const std::vector<std::string>& paths, const Command& command) {
  // Every file is read before anything is written, so a bad one leaves no output behind.
  QuantizeOptions options = command.quantize;
  options.fixed_colours = FixedColours(command.palette);
  return QuantizeTogether(LoadPictures(paths, command.fit), options);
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

// A set's pictures are taken from its folder in the order of their names, so a picture of an
// earlier, longer set (or one numbered otherwise) would join the new set. The converter removes
// no file it did not write in this run, so it refuses the folder instead.
void RefuseOtherSetPictures(const std::string& folder, const std::vector<std::string>& names) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return;  // a folder still to be made, or one that will refuse the writing
  std::vector<std::string> others;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (IsSetPictureName(name) && std::find(names.begin(), names.end(), name) == names.end()) {
      others.push_back(name);
    }
  }
  if (others.empty()) return;
  // The first by name, whatever order the folder lists them in.
  throw tools::FileError(folder + "/" + *std::min_element(others.begin(), others.end()),
                         "is not one of this set's pictures, yet would be taken as one of them: "
                         "remove it or choose another folder");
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
  tools::OutputFile second(
      tools::OutputName(prefix + kSecondPicture, folder.PathOf(kSecondPicture)));
  first.Write(EncodeRaw(pictures[0]));
  second.Write(EncodeRaw(pictures[1]));
  tools::OutputFile::CommitBoth(first, second);
  folder.Keep();
}

void MakeSet(const Command& command) {
  const size_t count = command.files.size();
  const std::string prefix = command.out_folder + "/";
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back(SetPictureName(i, count));
  std::vector<std::string> outputs;
  for (const std::string& name : names) outputs.push_back(prefix + name);
  NoteInputs(command.files, outputs);
  RefuseOtherSetPictures(command.out_folder, names);
  const std::vector<RawPicture> pictures = Convert(command.files, command);
  tools::OutputFolder folder(command.out_folder);
  // All are complete before any takes its name, and put in place all or none.
  std::vector<std::unique_ptr<tools::OutputFile>> files;
  std::vector<tools::OutputFile*> all;
  for (size_t i = 0; i < count; ++i) {
    files.push_back(std::make_unique<tools::OutputFile>(
        tools::OutputName(outputs[i], folder.PathOf(names[i]))));
    files.back()->Write(EncodeRaw(pictures[i]));
    all.push_back(files.back().get());
  }
  tools::OutputFile::CommitAll(all);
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
