// The picture quality of sets against pairs and single pictures, for bench/raw/set: each photo is
// fitted to the screen (--fit cover) and its PSNR measured, as the screen shows the pictures,
// against that fitted photo: through a palette of its own, through the palette of a pair (photos
// 1 and 2, 3 and 4, ...), and through the palette of the first 2, 4, 8 and 12 photos as a set.
//
//   set_quality PHOTO...      (12 photos for every row of the table)
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/tool_error.h"
#include "tools/raw/decode/image_loader.h"
#include "tools/raw/decode/vips_session.h"
#include "tools/raw/quantise/threaded_quantizer.h"

namespace {

double Psnr(const raw::FittedPicture& photo, const raw::RawPicture& picture) {
  const raw::Placement& p = photo.placement;
  double squares = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const uint8_t index = picture.pixels[(p.top + y) * raw::kScreenWidth + p.left + x];
      const raw::Rgb8 shown = raw::ColourAt(picture.palette, index);
      const uint8_t* rgba = &photo.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
      for (const auto& [a, b] : {std::pair{rgba[0], shown.r}, std::pair{rgba[1], shown.g},
                                 std::pair{rgba[2], shown.b}}) {
        squares += (a - b) * (a - b);
      }
    }
  }
  const double mean = squares / (3.0 * p.width * p.height);
  return 10 * std::log10(255.0 * 255.0 / mean);
}

std::vector<double> Psnrs(std::span<const raw::FittedPicture> photos) {
  const std::vector<raw::RawPicture> pictures = raw::QuantizeTogether(photos, {});
  std::vector<double> psnr;
  for (size_t i = 0; i < photos.size(); ++i) psnr.push_back(Psnr(photos[i], pictures[i]));
  return psnr;
}

double Mean(std::span<const double> values) {
  double sum = 0;
  for (const double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

}  // namespace

int main(int argc, char** argv) {
  return tools::ReportFailures("set_quality", [&] {
    raw::StartVips();
    std::vector<raw::FittedPicture> photos;
    for (int i = 1; i < argc; ++i) photos.push_back(raw::LoadPicture(argv[i], raw::Fit::kCover));
    std::vector<double> own, pair;
    for (size_t i = 0; i < photos.size(); ++i) own.push_back(Psnrs({&photos[i], 1})[0]);
    for (size_t i = 0; i + 1 < photos.size(); i += 2) {
      for (const double psnr : Psnrs({&photos[i], 2})) pair.push_back(psnr);
    }
    std::printf(
        "| photos | own palette, mean | pair, mean | set, mean | set, worst | "
        "set against pair, mean | set against pair, worst |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const size_t count : {2, 4, 8, 12}) {
      if (count > pair.size()) break;
      const std::vector<double> set = Psnrs({photos.data(), count});
      double worst = set[0], worst_loss = 0;
      std::vector<double> loss;
      for (size_t i = 0; i < count; ++i) {
        worst = std::min(worst, set[i]);
        loss.push_back(pair[i] - set[i]);
        worst_loss = std::max(worst_loss, loss.back());
      }
      std::printf("| %zu | %.2f | %.2f | %.2f | %.2f | %.2f dB | %.2f dB |\n", count,
                  Mean({own.data(), count}), Mean({pair.data(), count}), Mean(set), worst,
                  Mean(loss), worst_loss);
    }
    return 0;
  });
}
