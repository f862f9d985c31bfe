// The recorder's encoders natively, fed the screens the WebAssembly test feeds the page's module:
//
//   cores_reference gif|webp WIDTH HEIGHT LOOP HOLD_SECONDS SCREENS OUT [CANVAS_W CANVAS_H]
//
// With a canvas, the picture is in its middle on black (--frame).
// SCREENS holds, for each screen, its time (8 bytes, little-endian nanoseconds), its 768-byte
// palette and its 64,000 indices. OUT receives the file.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/record/gif/gif_maker.h"
#include "tools/record/webp/webp_maker.h"

namespace {

constexpr size_t kRecordBytes = 8 + 768 + 64000;

template <typename Maker>
tools::Outcome<std::string> Make(Maker& maker, const std::vector<char>& screens) {
  for (size_t at = 0; at + kRecordBytes <= screens.size(); at += kRecordBytes) {
    uint64_t time_ns = 0;
    for (int k = 7; k >= 0; --k) time_ns = time_ns << 8 | static_cast<uint8_t>(screens[at + k]);
    record::Frame frame;
    std::memcpy(frame.palette.data(), &screens[at + 8], frame.palette.size());
    std::memcpy(frame.pixels.data(), &screens[at + 8 + 768], frame.pixels.size());
    maker.Add(frame, static_cast<int64_t>(time_ns));
  }
  return maker.Finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8 && argc != 10) {
    std::fputs(
        "usage: cores_reference gif|webp WIDTH HEIGHT LOOP HOLD_SECONDS SCREENS OUT "
        "[CANVAS_W CANVAS_H]\n",
        stderr);
    return 2;
  }
  const std::string kind = argv[1];
  const int width = std::stoi(argv[2]), height = std::stoi(argv[3]), loop = std::stoi(argv[4]);
  const double hold_s = std::stod(argv[5]);
  std::ifstream in(argv[6], std::ios::binary);
  const std::vector<char> screens((std::istreambuf_iterator<char>(in)), {});
  record::Geometry geometry(width / record::kWidth, height);
  if (argc == 10) geometry = geometry.OnCanvas(std::stoi(argv[8]), std::stoi(argv[9]));
  tools::Outcome<std::string> file = tools::Failure{"no such kind " + kind};
  if (kind == "gif") {
    record::GifMaker maker(geometry, loop, std::llround(hold_s * 100));
    file = Make(maker, screens);
  } else if (kind == "webp") {
    record::WebpMaker maker(geometry, loop, std::llround(hold_s * 1000));
    file = Make(maker, screens);
  }
  if (!file.ok()) {
    std::fprintf(stderr, "cores_reference: %s\n", file.failure().message.c_str());
    return 1;
  }
  std::ofstream(argv[7], std::ios::binary) << file.value();
  return 0;
}
