// File services for the picture loader. The host opens the file (see Files in back_end.h); the PC
// reads it in disk-sized pieces, each at its emulated cost, so a display can show a picture
// building up as it arrives.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "machine/emulated_cost.h"
#include "machine/machine.h"
#include "machine/messages.h"
#include "machine/pc.h"

namespace pc {

struct FILE {
  std::unique_ptr<OpenFile> file;
};

namespace {

constexpr size_t kSectorBytes = 512;

// No files at all, until the host gives some.
class NoFiles final : public Files {
 public:
  std::unique_ptr<OpenFile> Open(std::string_view, std::string& why_not) override {
    why_not = std::strerror(ENOENT);
    return nullptr;
  }
  std::string Shown(std::string_view name) const override { return std::string(name); }
};

NoFiles no_files;
Files* files = &no_files;

}  // namespace

void UseFiles(Files& host_files) { files = &host_files; }

FILE* fopen(const char* name, const char* mode) {
  if (std::strcmp(mode, "rb") != 0) return nullptr;
  std::string why_not;
  std::unique_ptr<OpenFile> file = files->Open(name, why_not);
  if (!file) {
    // The program carries on without the file, as it always did; the person running it is told
    // why.
    Message("cannot open " + Quoted(files->Shown(name)) + " (" + why_not +
            "): nothing is loaded from it and the screen stays as it is");
    return nullptr;
  }
  return new FILE{std::move(file)};
}

size_t fread(void* dst, size_t size, size_t count, FILE* file) {
  if (file == nullptr || size == 0) return 0;
  auto* out = static_cast<uint8_t*>(dst);
  const size_t wanted = size * count;
  size_t done = 0;
  while (done < wanted) {
    const size_t got = file->file->Read(out + done, std::min(kSectorBytes, wanted - done));
    if (got == 0) break;
    done += got;
    Advance(Moment::kLoadProgress, static_cast<int32_t>(got),
            static_cast<uint64_t>(got) * kFileByteNs);
  }
  return done / size;
}

int fclose(FILE* file) {
  if (file == nullptr) return -1;
  delete file;
  return 0;
}

}  // namespace pc
