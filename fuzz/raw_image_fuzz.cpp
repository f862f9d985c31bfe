// The converter's image input on any bytes: either a clear one-line error or a sound picture on
// the screen, never a crash; and a RAW picture read from the same bytes writes back the same
// bytes.
#include <cstring>

#include "fuzz/memory_file.h"
#include "tools/common/tool_error.h"
#include "tools/raw/decode/image_loader.h"
#include "tools/raw/decode/image_signature.h"
#include "tools/raw/encode/raw_picture.h"

namespace {

void CheckPicture(const raw::FittedPicture& picture) {
  const raw::Placement& p = picture.placement;
  if (p.width <= 0 || p.height <= 0 || p.left < 0 || p.top < 0 ||
      p.left + p.width > raw::kScreenWidth || p.top + p.height > raw::kScreenHeight) {
    fuzzing::Violated("a picture off the screen");
  }
  if (picture.rgba.size() != static_cast<size_t>(p.width) * p.height * 4) {
    fuzzing::Violated("pixels and size disagree");
  }
  for (size_t i = 3; i < picture.rgba.size(); i += 4) {
    if (picture.rgba[i] != 255) fuzzing::Violated("a fitted picture that is not opaque");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::MemoryFile file;
  const std::string& name = file.Hold(data, size);
  // The fit follows from the input, so every way of fitting meets every kind of picture.
  const raw::Fit fit = static_cast<raw::Fit>(size % 3);
  try {
    CheckPicture(raw::LoadPicture(name, fit));
  } catch (const tools::ToolError& error) {
    const std::string message = error.what();
    if (message.empty()) fuzzing::Violated("an error without a message");
    if (message.find('\n') != std::string::npos) fuzzing::Violated("an error of two lines");
  }
  (void)raw::ImageFormatOf({data, size});

  const auto picture = raw::DecodeRaw({data, size});
  if (picture.has_value() != (size >= static_cast<size_t>(raw::kFileBytes))) {
    fuzzing::Violated("which inputs are RAW pictures");
  }
  if (picture) {
    const auto bytes = raw::EncodeRaw(*picture);
    if (std::memcmp(bytes.data() + raw::kHeaderBytes, data + raw::kHeaderBytes,
                    raw::kFileBytes - raw::kHeaderBytes) != 0) {
      fuzzing::Violated("RAW round trip");
    }
  }
  return 0;
}
