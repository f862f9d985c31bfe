// Paints the two example pictures in full colour, several samples to a screen pixel, as binary
// PPM files. The picture converter then turns them into pic1.raw and pic2.raw with one shared
// palette ordered from dark to light (see examples/CMakeLists.txt).
//
//   make_examples DUSK.ppm PLANET.ppm
//
// Everything is procedural: a dusk over mountains and a lake, then a ringed planet in a starry sky.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
// The screen is shown at 4:3, so a pixel is 1.2 times as tall as it is wide.
constexpr double kPixelAspect = 1.2;
// Samples along each side of a screen pixel: the converter averages them into smooth edges.
constexpr int kSamples = 4;

struct Colour {
  double r, g, b;  // linear 0..1
};

Colour Mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour Scale(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }
Colour Add(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

double Smooth(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Deterministic hash noise, so every build paints the same pictures.
double Hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFFFF) / double(0xFFFFFF);
}

double ValueNoise(double x, double y) {
  const int xi = static_cast<int>(std::floor(x));
  const int yi = static_cast<int>(std::floor(y));
  const double fx = Smooth(0, 1, x - xi);
  const double fy = Smooth(0, 1, y - yi);
  const double top = Hash(xi, yi) + (Hash(xi + 1, yi) - Hash(xi, yi)) * fx;
  const double bottom = Hash(xi, yi + 1) + (Hash(xi + 1, yi + 1) - Hash(xi, yi + 1)) * fx;
  return top + (bottom - top) * fy;
}

double Fractal(double x, double y, int octaves) {
  double sum = 0, amplitude = 0.5;
  for (int i = 0; i < octaves; ++i, x *= 2, y *= 2, amplitude *= 0.5)
    sum += amplitude * ValueNoise(x, y);
  return sum;
}

// Dusk: a glowing sky over three ranges of mountains, mirrored in a still lake.
Colour Dusk(double x, double y) {
  const double horizon = 128;
  const Colour zenith{0.01, 0.02, 0.10}, mid{0.30, 0.08, 0.20}, low{1.0, 0.40, 0.08};
  const double sun_x = 205, sun_y = 86, sun_r = 14;
  auto sky = [&](double x, double y) {
    const double t = y / horizon;
    Colour c = t < 0.55 ? Mix(zenith, mid, t / 0.55) : Mix(mid, low, (t - 0.55) / 0.45);
    const double dx = x - sun_x, dy = (y - sun_y) * kPixelAspect;
    const double d = std::sqrt(dx * dx + dy * dy);
    c = Add(c, Scale({1.0, 0.6, 0.25}, 0.55 * std::exp(-d / 40)));
    if (d < sun_r) c = Mix(c, {1.0, 0.92, 0.65}, Smooth(sun_r, sun_r - 2, d));
    // Thin bands of cloud lit from below.
    const double cloud = Smooth(0.55, 0.75, Fractal(x / 60, y / 9, 4));
    return Mix(c, Scale({0.9, 0.4, 0.3}, 0.6 + 0.4 * t), cloud * 0.7 * Smooth(20, 90, y));
  };
  struct Range {
    double base, height, scale;
    Colour colour;
  };
  const Range ranges[] = {{118, 45, 90, {0.20, 0.08, 0.16}},
                          {124, 34, 55, {0.09, 0.04, 0.10}},
                          {129, 22, 35, {0.02, 0.015, 0.04}}};
  auto land = [&](double x, double y, Colour c) {
    for (const Range& r : ranges) {
      const double ridge = r.base - r.height * Fractal(x / r.scale + r.base, r.height, 5);
      if (y >= ridge) c = r.colour;
    }
    return c;
  };
  if (y < horizon) return land(x, y, sky(x, y));
  // The lake mirrors the scene above, rippled and darkened with depth.
  const double depth = (y - horizon) / (kHeight - horizon);
  const double ripple = 3 * (ValueNoise(x / 7.0, y / 1.5) - 0.5) * (0.3 + depth);
  const double my = std::clamp(2 * horizon - y, 0.0, horizon - 1);
  return Scale(land(x + ripple, my, sky(x + ripple, my)), 0.75 - 0.35 * depth);
}

// Night: a lit, banded planet with a tilted ring, a small moon, and stars.
Colour Planet(double x, double y) {
  const double cx = 150, cy = 102, radius = 62;  // in wide pixels; rows are stretched by 1.2
  const double light[3] = {-0.72, -0.40, 0.57};
  const double tilt = -0.35;
  auto ring_at = [&](double dx, double dy) {
    // Ring plane seen at a slant: an ellipse, rotated by the tilt.
    const double u = dx * std::cos(tilt) + dy * std::sin(tilt);
    const double v = (-dx * std::sin(tilt) + dy * std::cos(tilt)) / 0.28;
    const double d = std::sqrt(u * u + v * v) / radius;
    if (d < 1.35 || d > 2.15) return -1.0;
    return d;
  };
  const double dx = x - cx, dy = (y - cy) * kPixelAspect;
  // Background: deep blue-violet haze with stars.
  const double haze = Fractal(x / 80.0, y / 80.0, 4);
  Colour c = Mix({0.005, 0.005, 0.02}, {0.10, 0.03, 0.16}, haze * haze * 1.6);
  // Stars are whole screen pixels, so they stay sharp.
  const double star = Hash(static_cast<int>(x) + 1000, static_cast<int>(y) + 7);
  if (star > 0.992) c = Add(c, Scale({0.9, 0.9, 1.0}, (star - 0.992) / 0.008));
  const double rr = (dx * dx + dy * dy) / (radius * radius);
  const double ring = ring_at(dx, dy);
  // The ring half in front of the planet is the lower one.
  const bool ring_in_front = ring > 0 && (-dx * std::sin(tilt) + dy * std::cos(tilt)) > 0;
  auto ring_colour = [&](double d) {
    const double bands = 0.55 + 0.45 * std::sin(d * 40) * std::sin(d * 11);
    const double gap = (d > 1.72 && d < 1.78) ? 0.15 : 1.0;
    return Scale({0.85, 0.72, 0.52}, bands * gap);
  };
  if (ring > 0 && !ring_in_front && rr >= 1) c = ring_colour(ring);
  if (rr < 1) {
    const double nz = std::sqrt(1 - rr);
    const double nx = dx / radius, ny = dy / radius;
    const double lambert = std::max(0.0, nx * light[0] + ny * light[1] + nz * light[2]);
    const double lat = ny + 0.08 * std::sin(nx * 9);
    const double band = 0.5 + 0.5 * std::sin(lat * 14 + 3 * Fractal(nx * 3, lat * 8, 3));
    Colour surface = Mix({0.10, 0.45, 0.55}, {0.80, 0.85, 0.60}, band);
    surface = Mix(surface, {0.95, 0.55, 0.30}, Smooth(0.2, 0.0, std::abs(lat - 0.35)) * 0.6);
    c = Scale(surface, 0.04 + 0.96 * lambert);
    // The ring's shadow on the planet.
    const double sx = dx + 25, sy = dy - 10;
    if (ring_at(sx, sy) > 0) c = Scale(c, 0.35);
    c = Add(c, Scale({0.2, 0.4, 0.6}, 0.25 * std::pow(1 - nz, 3)));  // atmosphere rim
  }
  if (ring_in_front) c = Mix(c, ring_colour(ring), 0.85);
  // A small moon up to the right.
  const double mx = x - 262, my = (y - 40) * kPixelAspect, mr = 13;
  if (mx * mx + my * my < mr * mr) {
    const double nz = std::sqrt(1 - (mx * mx + my * my) / (mr * mr));
    const double lit = std::max(0.0, (mx * light[0] + my * light[1]) / mr + nz * light[2]);
    const double crater = 0.75 + 0.25 * Fractal(mx / 4 + 50, my / 4, 3);
    c = Scale({0.75, 0.72, 0.70}, (0.03 + lit) * crater);
  }
  return c;
}

int ToSrgb8(double linear) {
  linear = std::clamp(linear, 0.0, 1.0);
  const double srgb = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(srgb * 255));
}

// Writes the picture, kSamples x kSamples points to a screen pixel, in sRGB.
bool WritePpm(const std::string& path, Colour (*paint)(double, double)) {
  const int width = kWidth * kSamples, height = kHeight * kSamples;
  std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const Colour c = paint((column + 0.5) / kSamples, (row + 0.5) / kSamples);
      for (double v : {c.r, c.g, c.b}) bytes.push_back(static_cast<char>(ToSrgb8(v)));
    }
  }
  const std::string temporary = path + ".tmp";
  std::ofstream out(temporary, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return out && std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_examples DUSK.ppm PLANET.ppm\n");
    return 2;
  }
  if (!WritePpm(argv[1], Dusk) || !WritePpm(argv[2], Planet)) {
    std::fprintf(stderr, "make_examples: cannot write the pictures\n");
    return 2;
  }
  return 0;
}
