// Paints a 320 x 200 picture of one kind, in full colour, as a binary PPM, for pairs.sh to turn
// into RAW pictures with the converter: kinds of picture the example pair is not.
//
//   paint_pictures logo|photo|noise OUT.ppm
//   paint_pictures repeats OUT.raw
//
//   logo     a few flat colours in large areas, with smooth edges: a ring, a disc, bars and a band
//   repeats  the same emblem with hard edges, straight to a RAW picture whose 256 palette entries
//            hold its six colours in runs, as a quantiser asked for 256 entries leaves a picture
//            of a few colours: each pixel takes the first entry of its colour
//   photo  a photograph's kind of detail: a hazy sky over a field of fine, lit, uneven texture
//   noise  every pixel a colour of its own, at random
//
// Everything is procedural and seeded, so every build paints the same pictures.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr double kPixelAspect = 1.2;  // the screen's pixels are this much taller than wide

struct Colour {
  double r, g, b;  // sRGB, 0..1
};

Colour Mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

double Unit(uint32_t h) { return (h & 0xFFFFFF) / double(0xFFFFFF); }

double ValueNoise(double x, double y, uint32_t seed) {
  const double fx0 = std::floor(x), fy0 = std::floor(y);
  const auto xi = static_cast<uint32_t>(static_cast<int32_t>(fx0));
  const auto yi = static_cast<uint32_t>(static_cast<int32_t>(fy0));
  const double fx = x - fx0, fy = y - fy0;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = Unit(Hash(xi, yi, seed)), b = Unit(Hash(xi + 1, yi, seed));
  const double c = Unit(Hash(xi, yi + 1, seed)), d = Unit(Hash(xi + 1, yi + 1, seed));
  const double top = a + (b - a) * sx, bottom = c + (d - c) * sx;
  return top + (bottom - top) * sy;
}

double Fractal(double x, double y, int octaves, uint32_t seed) {
  double sum = 0, amplitude = 0.5;
  for (int i = 0; i < octaves; ++i, x *= 2.03, y *= 2.03, amplitude *= 0.5) {
    sum += amplitude * ValueNoise(x, y, seed + static_cast<uint32_t>(i));
  }
  return sum;
}

// The emblem's colours: paper, navy, red, gold, teal, ink.
const std::array<Colour, 6> kLogoColours{{{0.96, 0.95, 0.90},
                                          {0.08, 0.16, 0.42},
                                          {0.86, 0.16, 0.12},
                                          {0.98, 0.74, 0.10},
                                          {0.05, 0.55, 0.52},
                                          {0.10, 0.10, 0.12}}};

// A flat-coloured emblem: each point takes the colour of the topmost shape that covers it.
Colour Logo(double x, double y) {
  const auto& [paper, navy, red, gold, teal, ink] = kLogoColours;
  const double dx = x - 110, dy = (y - 96) * kPixelAspect;
  const double r = std::sqrt(dx * dx + dy * dy);
  Colour c = paper;
  // A band across the whole picture, leaning.
  if (std::abs((y - 150) - (x - 160) * 0.25) < 14) c = teal;
  if (r < 78) c = navy;
  if (r < 62) c = paper;
  if (r < 50) c = red;
  // A star of five points inside the disc.
  const double angle = std::atan2(dy, dx);
  const double star = 22 + 16 * std::cos(5 * angle);
  if (r < star) c = gold;
  // Three bars of rising height, and a line under them.
  for (int k = 0; k < 3; ++k) {
    const double left = 200 + k * 34, top = 110 - k * 30;
    if (x >= left && x < left + 24 && y >= top && y < 140) c = k == 1 ? red : navy;
  }
  if (x >= 196 && x < 298 && y >= 146 && y < 152) c = ink;
  return c;
}

// A sky of soft haze over a field whose texture is fine, lit from one side and uneven in colour.
Colour Photo(double x, double y) {
  const double horizon = 70 + 12 * Fractal(x / 90, 0.5, 3, 11);
  if (y < horizon) {
    const double haze = Fractal(x / 70, y / 25, 5, 3);
    return Mix(Mix({0.30, 0.48, 0.78}, {0.82, 0.86, 0.90}, y / horizon), {0.95, 0.95, 0.97},
               (haze - 0.45) * 1.6);
  }
  const double depth = (y - horizon) / (kHeight - horizon);  // 0 far, 1 near
  const double scale = 3 + 9 * depth;
  const double grain = Fractal(x / scale, y / (scale * 0.6), 6, 29);
  const double patch = Fractal(x / 60, y / 30, 4, 41);
  const double slope = Fractal(x / scale + 0.3, y / (scale * 0.6), 6, 29) - grain;
  Colour ground = Mix({0.20, 0.32, 0.08}, {0.62, 0.58, 0.22}, patch * 1.4 - 0.2);
  ground = Mix(ground, {0.40, 0.22, 0.10},
               std::clamp(Fractal(x / 25, y / 12, 3, 53) - 0.5, 0.0, 1.0) * 3);
  const double light = std::clamp(0.55 + 0.9 * grain - 0.3 + 8 * slope, 0.1, 1.3);
  const double mist = (1 - depth) * 0.5;
  Colour c{ground.r * light, ground.g * light, ground.b * light};
  return Mix(c, {0.78, 0.82, 0.86}, mist);
}

Colour Noise(double x, double y) {
  const auto xi = static_cast<uint32_t>(x), yi = static_cast<uint32_t>(y);
  return {Unit(Hash(xi, yi, 101)), Unit(Hash(xi, yi, 202)), Unit(Hash(xi, yi, 303))};
}

int ToByte(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// The emblem, one point a pixel, as a RAW picture: a 32-byte header of zeros, the palette, the
// indices.
bool WriteRepeatsRaw(const std::string& path) {
  constexpr int kEntries = 256, kRun = (kEntries + 5) / 6;
  std::string bytes(32, '\0');
  for (int k = 0; k < kEntries; ++k) {
    const Colour c = kLogoColours[static_cast<size_t>(k / kRun)];
    for (double v : {c.r, c.g, c.b}) bytes.push_back(static_cast<char>(ToByte(v)));
  }
  for (int row = 0; row < kHeight; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      const Colour c = Logo(column + 0.5, row + 0.5);
      size_t n = 0;
      while (n + 1 < kLogoColours.size() &&
             (kLogoColours[n].r != c.r || kLogoColours[n].g != c.g || kLogoColours[n].b != c.b))
        ++n;
      bytes.push_back(static_cast<char>(n * kRun));
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// samples x samples points to a screen pixel, averaged, so edges come out smooth.
bool WritePpm(const std::string& path, const std::function<Colour(double, double)>& paint,
              int samples) {
  std::string bytes = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  for (int row = 0; row < kHeight; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      Colour sum{0, 0, 0};
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const Colour c = paint(column + (sx + 0.5) / samples, row + (sy + 0.5) / samples);
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
      }
      const double n = samples * samples;
      for (double v : {sum.r / n, sum.g / n, sum.b / n})
        bytes.push_back(static_cast<char>(ToByte(v)));
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc == 3 ? argv[1] : "";
  bool written = false;
  if (kind == "logo") {
    written = WritePpm(argv[2], Logo, 4);
  } else if (kind == "repeats") {
    written = WriteRepeatsRaw(argv[2]);
  } else if (kind == "photo") {
    written = WritePpm(argv[2], Photo, 2);
  } else if (kind == "noise") {
    written = WritePpm(argv[2], Noise, 1);
  } else {
    std::fprintf(stderr, "usage: paint_pictures logo|photo|noise OUT.ppm | repeats OUT.raw\n");
    return 2;
  }
  if (!written) {
    std::fprintf(stderr, "paint_pictures: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
