// The converter's image input on any bytes: either a clear error or a sound picture, never a
// crash; and a RAW picture read from the same bytes writes back the same bytes.
#include <cstring>

#include "fuzz/memory_file.h"
#include "tools/raw/image_loader.h"
#include "tools/raw/raw_picture.h"
#include "tools/raw/tool_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::MemoryFile file;
  const std::string& name = file.Hold(data, size);
  try {
    const raw::RgbaImage image = raw::LoadImage(name);
    if (image.width <= 0 || image.height <= 0) fuzzing::Violated("an empty picture");
    if (image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
      fuzzing::Violated("pixels and size disagree");
    }
  } catch (const raw::ToolError& error) {
    if (std::strlen(error.what()) == 0) fuzzing::Violated("an error without a message");
  }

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
