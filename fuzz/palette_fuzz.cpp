// Palette files from any bytes: either 1 to 256 colours, or one line saying what is wrong.
#include <cstdint>
#include <span>

#include "fuzz/memory_file.h"
#include "tools/raw/quantise/palette_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const tools::Outcome<std::vector<raw::Rgb8>> colours = raw::ParsePalette(std::span(data, size));
  if (colours.ok()) {
    if (colours.value().empty() || colours.value().size() > 256) fuzzing::Violated("colours");
  } else {
    const std::string& message = colours.failure().message;
    if (message.empty() || message.find('\n') != std::string::npos) fuzzing::Violated("one line");
  }
  return 0;
}
