// The picture loader on any bytes of any length, into the off-screen buffer and onto the screen,
// against a model of the loader: three reads over the start of the destination, the palette
// taken from there. Nothing beyond the 64,000 bytes is touched.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "fuzz/memory_file.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "posix/folder_files.h"
#include "transition/globals.h"
#include "transition/loader.h"

namespace {

struct Expected {
  std::vector<uint8_t> dst;
  vga::ColourTable colours;
};

Expected Model(const uint8_t* data, size_t size, const uint8_t* before) {
  Expected e{std::vector<uint8_t>(before, before + vga::kScreenBytes), {}};
  auto read = [&](size_t offset, size_t count) {
    if (size > offset) std::memcpy(e.dst.data(), data + offset, std::min(count, size - offset));
  };
  read(0, 32);
  read(32, 768);
  for (int k = 0; k < 256; ++k) {
    e.colours[static_cast<size_t>(k)] = {static_cast<uint8_t>(e.dst[3 * k] >> 2),
                                         static_cast<uint8_t>(e.dst[3 * k + 1] >> 2),
                                         static_cast<uint8_t>(e.dst[3 * k + 2] >> 2)};
  }
  read(800, vga::kScreenBytes);
  return e;
}

void Check(const std::string& name, uint8_t* dst, const uint8_t* data, size_t size) {
  const Expected e = Model(data, size, dst);
  LoadRaw(name.c_str(), dst);
  if (!std::equal(e.dst.begin(), e.dst.end(), dst)) fuzzing::Violated("destination");
  if (vga::Colours() != e.colours) fuzzing::Violated("colour table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::MemoryFile file;
  static posix::FolderFiles files;  // the input is named by its path
  pc::UseFiles(files);
  const std::string& name = file.Hold(data, size);

  pc::ResetMachine();
  for (int i = 0; i < vga::kScreenBytes; ++i) BUF[i] = static_cast<uint8_t>(i * 31 + 7);
  Check(name, BUF, data, size);

  pc::SetVideoMode(vga::kGraphicsMode);
  std::fill(pc::VGA + vga::kScreenBytes, pc::VGA + vga::kWindowBytes, 0x5A);
  Check(name, pc::VGA, data, size);
  if (std::any_of(pc::VGA + vga::kScreenBytes, pc::VGA + vga::kWindowBytes,
                  [](uint8_t b) { return b != 0x5A; })) {
    fuzzing::Violated("graphics memory beyond the screen");
  }
  return 0;
}
