// Paints a photograph-like JPEG for bench/raw/photo: soft fractal colour, as a landscape or a sky
// would give, with sensor-like noise that keeps the JPEG as large as a camera's. The picture is
// stored as a phone stores a portrait (on its side, tagged to be turned) with an sRGB profile, so
// the whole way a phone's photo takes is measured.
//
//   paint_photo OUT.jpg WIDTH HEIGHT
#include <vips/vips8>

#include <cstdio>
#include <cstdlib>

using vips::VImage;

int main(int argc, char** argv) {
  if (argc != 4 || VIPS_INIT(argv[0]) != 0) {
    std::fprintf(stderr, "usage: paint_photo OUT.jpg WIDTH HEIGHT\n");
    return 2;
  }
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  try {
    // Small fractals enlarged smoothly: detail at every scale, as in nature, painted quickly.
    constexpr int kDetail = 8;
    std::vector<VImage> bands;
    for (const double dimension : {2.2, 2.4, 2.6}) {
      bands.push_back(VImage::fractsurf(width / kDetail, height / kDetail, dimension));
    }
    VImage colour = VImage::bandjoin(bands);
    const double low = colour.min(), high = colour.max();
    colour = ((colour - low) * (255.0 / (high - low)))
                 .resize(kDetail, VImage::option()->set("kernel", VIPS_KERNEL_CUBIC));
    colour = colour + VImage::gaussnoise(colour.width(), colour.height(),
                                         VImage::option()->set("sigma", 6)->set("mean", 0));
    VImage photo = colour.cast(VIPS_FORMAT_UCHAR)
                       .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                       .icc_transform("srgb", VImage::option()->set("input_profile", "srgb"));
    photo.set(VIPS_META_ORIENTATION, 6);
    photo.jpegsave(argv[1], VImage::option()->set("Q", 90));
  } catch (const vips::VError& error) {
    std::fprintf(stderr, "paint_photo: %s\n", error.what());
    return 2;
  }
  return 0;
}
