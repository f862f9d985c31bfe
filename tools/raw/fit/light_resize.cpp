#include "tools/raw/fit/light_resize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace raw {
namespace {

constexpr int kBands = 3;
// Shrinking by this much or more, a whole part of the factor is a box first.
constexpr double kReduceGap = 2.0;
// The Mitchell filter's positions between two pixels, each with its own tabulated weights.
constexpr int kPositions = 64;
// Pixels are made in tiles: whole rows kStripRows high, or, once a box has shrunk the columns,
// squares kTileSide a side.
constexpr int kStripRows = 16;
constexpr int kTileSide = 128;

int RoundHalfUp(double v) { return static_cast<int>(v + 0.5); }

struct Rect {
  int left, top, width, height;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
};

// The Mitchell-Netravali cubic (B = C = 1/3) spread over shrink pixels, sampled at n_points
// around x (0 to 1) and normalised to sum to 1.
std::vector<double> MitchellMask(double shrink, double x) {
  constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
  const int n_points = static_cast<int>(2 * std::rint(2 * shrink) + 1);
  const double half = x + n_points / 2.0 - 1;
  std::vector<double> c(static_cast<size_t>(n_points));
  double sum = 0;
  for (int i = 0; i < n_points; i++) {
    const double xp = (i - half) / shrink;
    const double axp = std::fabs(xp);
    const double axp2 = axp * axp;
    const double axp3 = axp2 * axp;
    double l;
    if (axp <= 1) {
      l = ((12 - 9 * B - 6 * C) * axp3 + (-18 + 12 * B + 6 * C) * axp2 + (6 - 2 * B)) / 6;
    } else if (axp <= 2) {
      l = ((-B - 6 * C) * axp3 + (6 * B + 30 * C) * axp2 + (-12 * B - 48 * C) * axp +
           (8 * B + 24 * C)) /
          6;
    } else {
      l = 0.0;
    }
    c[static_cast<size_t>(i)] = l;
    sum += l;
  }
  for (double& v : c) v /= sum;
  return c;
}

// One axis of a reduce: the whole-factor box first, when there is one, then the filter.
struct Reduce {
  int in_size = 0;    // before the box
  int box = 1;        // the box's factor
  int boxed_size = 0; // after it
  int out_size = 0;
  double shrink = 1;  // what the filter shrinks by, after the box
  bool filtered = false;
  int n_points = 0;
  int margin = 0;      // pixels repeated before the first, for the filter's reach
  double offset = 0;   // where the first output pixel's centre falls
  std::array<std::vector<double>, kPositions + 1> masks;
};

Reduce PlanReduce(int in_size, double factor) {
  Reduce r;
  r.in_size = in_size;
  r.shrink = factor;
  r.out_size = RoundHalfUp(static_cast<double>(in_size) / factor);
  double extra_pixels = r.out_size * r.shrink - in_size;
  r.box = std::max(1, static_cast<int>(
                          std::floor(static_cast<double>(in_size) / r.out_size / kReduceGap)));
  r.boxed_size = in_size;
  if (r.box > 1) {
    r.boxed_size = static_cast<int>(std::ceil(static_cast<double>(in_size) / r.box));
    r.shrink /= r.box;
    extra_pixels /= r.box;
  }
  r.filtered = r.shrink != 1.0;
  if (!r.filtered) {
    r.out_size = r.boxed_size;
    return r;
  }
  r.n_points = static_cast<int>(2 * std::rint(2 * r.shrink) + 1);
  r.offset = (1 + extra_pixels) / 2.0 - 1;
  r.margin = static_cast<int>(std::ceil(r.n_points / 2.0)) - 1;
  for (int y = 0; y <= kPositions; ++y) {
    r.masks[static_cast<size_t>(y)] =
        MitchellMask(r.shrink, static_cast<double>(static_cast<float>(y) / kPositions));
  }
  return r;
}

// Where the filter starts for the output pixel at position (a double stepped along from the
// tile's edge), and which tabulated mask it takes.
struct Tap {
  int first;  // in the margined input
  int mask;
};
Tap TapAt(double position) {
  const int first = static_cast<int>(position);
  const int scaled = static_cast<int>(position * kPositions * 2);
  const int within = scaled & (kPositions * 2 - 1);
  return {first, (within + 1) >> 1};
}

// The box down the columns: rows averaged in groups of box, the last group padded by repeating
// the last row.
LightImage BoxRows(const LightImage& in, int box) {
  LightImage out;
  out.width = in.width;
  out.height = static_cast<int>(std::ceil(static_cast<double>(in.height) / box));
  const size_t row = static_cast<size_t>(in.width) * kBands;
  out.light.resize(row * static_cast<size_t>(out.height));
  std::vector<double> sum(row);
  for (int y = 0; y < out.height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0);
    for (int k = 0; k < box; ++k) {
      const int source = std::min(y * box + k, in.height - 1);
      const float* p = &in.light[static_cast<size_t>(source) * row];
      for (size_t x = 0; x < row; ++x) sum[x] += p[x];
    }
    float* q = &out.light[static_cast<size_t>(y) * row];
    for (size_t x = 0; x < row; ++x) q[x] = static_cast<float>(sum[x] / box);
  }
  return out;
}

// The box along the rows, for rows top to top + rows - 1 of out.
void BoxColumns(const LightImage& in, int box, int top, int rows, LightImage& out) {
  for (int y = top; y < top + rows; ++y) {
    const float* p = &in.light[static_cast<size_t>(y) * static_cast<size_t>(in.width) * kBands];
    float* q = &out.light[static_cast<size_t>(y) * static_cast<size_t>(out.width) * kBands];
    for (int x = 0; x < out.width; ++x) {
      for (int b = 0; b < kBands; ++b) {
        double sum = 0.0;
        for (int k = 0; k < box; ++k) {
          const int source = std::min(x * box + k, in.width - 1);
          sum += p[static_cast<size_t>(source) * kBands + static_cast<size_t>(b)];
        }
        q[static_cast<size_t>(x) * kBands + static_cast<size_t>(b)] = static_cast<float>(sum / box);
      }
    }
  }
}

// The filter down the columns for rows top to top + rows - 1 of the reduced picture, every
// column, as a tile starting at row `top` makes them, into out (rows high).
void FilterRows(const LightImage& in, const Reduce& r, int top, int rows, LightImage& out) {
  const size_t row = static_cast<size_t>(in.width) * kBands;
  out.width = in.width;
  out.height = rows;
  out.light.resize(row * static_cast<size_t>(rows));
  double position = (top + 0.5) * r.shrink - 0.5 - r.offset;
  for (int y = 0; y < rows; ++y) {
    const Tap tap = TapAt(position);
    const std::vector<double>& c = r.masks[static_cast<size_t>(tap.mask)];
    float* q = &out.light[static_cast<size_t>(y) * row];
    for (size_t x = 0; x < row; ++x) {
      double sum = 0;
      for (int i = 0; i < r.n_points; ++i) {
        const int source = std::clamp(tap.first + i - r.margin, 0, in.height - 1);
        sum += c[static_cast<size_t>(i)] * in.light[static_cast<size_t>(source) * row + x];
      }
      q[x] = static_cast<float>(sum);
    }
    position += r.shrink;
  }
}

// The filter along the rows for columns left to left + columns - 1, as a tile starting at column
// `left` makes them, into out.
void FilterColumns(const LightImage& in, const Reduce& r, int left, int columns, LightImage& out) {
  out.width = columns;
  out.height = in.height;
  out.light.resize(static_cast<size_t>(columns) * static_cast<size_t>(in.height) * kBands);
  for (int y = 0; y < in.height; ++y) {
    const float* p = &in.light[static_cast<size_t>(y) * static_cast<size_t>(in.width) * kBands];
    float* q = &out.light[static_cast<size_t>(y) * static_cast<size_t>(columns) * kBands];
    double position = (left + 0.5) * r.shrink - 0.5 - r.offset;
    for (int x = 0; x < columns; ++x) {
      const Tap tap = TapAt(position);
      const std::vector<double>& c = r.masks[static_cast<size_t>(tap.mask)];
      for (int b = 0; b < kBands; ++b) {
        double sum = 0;
        for (int i = 0; i < r.n_points; ++i) {
          const int source = std::clamp(tap.first + i - r.margin, 0, in.width - 1);
          sum += c[static_cast<size_t>(i)] * p[static_cast<size_t>(source) * kBands +
                                               static_cast<size_t>(b)];
        }
        q[static_cast<size_t>(x) * kBands + static_cast<size_t>(b)] = static_cast<float>(sum);
      }
      position += r.shrink;
    }
  }
}

// A rectangle of a picture, as its own picture.
LightImage Cut(const LightImage& in, const Rect& r) {
  LightImage out;
  out.width = r.width;
  out.height = r.height;
  out.light.resize(static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * kBands);
  for (int y = 0; y < r.height; ++y) {
    std::copy_n(&in.light[(static_cast<size_t>(r.top + y) * static_cast<size_t>(in.width) +
                           static_cast<size_t>(r.left)) *
                          kBands],
                static_cast<size_t>(r.width) * kBands,
                &out.light[static_cast<size_t>(y) * static_cast<size_t>(r.width) * kBands]);
  }
  return out;
}

// Where a reduce leaves the picture, made a rectangle at a time as libvips makes a region: the
// filters' positions start afresh at the rectangle's edges.
class Reduced {
 public:
  Reduced(const LightImage& picture, double hscale, double vscale) : picture_(picture) {
    reduce_rows_ = vscale < 1.0;
    reduce_columns_ = hscale < 1.0;
    if (reduce_rows_) {
      down_ = PlanReduce(picture.height, 1.0 / vscale);
      if (down_.box > 1) {
        boxed_rows_ = BoxRows(picture, down_.box);
        image_ = &boxed_rows_;
      }
    }
    if (reduce_columns_) across_ = PlanReduce(picture.width, 1.0 / hscale);
    width_ = reduce_columns_ ? across_.out_size : picture.width;
    height_ = reduce_rows_ ? down_.out_size : picture.height;
  }
  int width() const { return width_; }
  int height() const { return height_; }
  // Whether a box shrank the columns: libvips then works in square tiles.
  bool boxed_rows() const { return reduce_rows_ && down_.box > 1; }

  LightImage Region(const Rect& r) const {
    LightImage rows;
    const bool filter_rows = reduce_rows_ && down_.filtered;
    if (filter_rows) {
      FilterRows(*image_, down_, r.top, r.height, rows);
    } else {
      rows = Cut(*image_, {0, r.top, image_->width, r.height});
    }
    if (!reduce_columns_) return Cut(rows, {r.left, 0, r.width, r.height});
    if (across_.box > 1) {
      LightImage boxed;
      boxed.width = across_.boxed_size;
      boxed.height = rows.height;
      boxed.light.resize(static_cast<size_t>(boxed.width) * static_cast<size_t>(boxed.height) *
                         kBands);
      BoxColumns(rows, across_.box, 0, rows.height, boxed);
      rows = std::move(boxed);
    }
    if (!across_.filtered) return Cut(rows, {r.left, 0, r.width, r.height});
    LightImage out;
    FilterColumns(rows, across_, r.left, r.width, out);
    return out;
  }

 private:
  const LightImage& picture_;
  const LightImage* image_ = &picture_;
  LightImage boxed_rows_;
  bool reduce_rows_ = false, reduce_columns_ = false;
  Reduce down_, across_;
  int width_ = 0, height_ = 0;
};

std::vector<Rect> Tiles(int width, int height, bool square) {
  std::vector<Rect> tiles;
  const int tile_width = square ? kTileSide : width;
  const int tile_height = square ? kTileSide : kStripRows;
  for (int top = 0; top < height; top += tile_height) {
    for (int left = 0; left < width; left += tile_width) {
      tiles.push_back({left, top, std::min(tile_width, width - left),
                       std::min(tile_height, height - top)});
    }
  }
  return tiles;
}

void Paste(const LightImage& piece, int left, int top, LightImage& out) {
  for (int y = 0; y < piece.height; ++y) {
    std::copy_n(&piece.light[static_cast<size_t>(y) * static_cast<size_t>(piece.width) * kBands],
                static_cast<size_t>(piece.width) * kBands,
                &out.light[(static_cast<size_t>(top + y) * static_cast<size_t>(out.width) +
                            static_cast<size_t>(left)) *
                           kBands]);
  }
}

int RoundToInt(double v) { return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5); }

// Catmull-Rom weights for the four pixels around a position x (0 to 1) past the second.
std::array<double, 4> CatmullRom(double x) {
  const double cr1 = 1. - x;
  const double cr2 = -.5 * x;
  const double cr3 = cr1 * cr2;
  const double cone = cr1 * cr3;
  const double cfou = x * cr3;
  const double cr4 = cfou - cone;
  const double ctwo = cr1 - cone + cr4;
  const double cthr = x - cfou - cr4;
  return {cone, ctwo, cthr, cfou};
}

float Cubic(float one, float two, float thr, float fou, const std::array<double, 4>& c) {
  return static_cast<float>(c[0] * one + c[1] * two + c[2] * thr + c[3] * fou);
}

// Enlarging, as libvips's affine transform with the bicubic interpolator: each output pixel
// sampled from the 4 x 4 pixels around its place in the picture, the picture's edges repeated.
// The picture (`reduced`) is asked for only the part that each tile needs, as libvips asks.
LightImage Enlarge(const Reduced& reduced, double a, double d) {
  static const std::array<std::array<double, 4>, kPositions + 1> weights = [] {
    std::array<std::array<double, 4>, kPositions + 1> w{};
    for (int x = 0; x <= kPositions; ++x) {
      w[static_cast<size_t>(x)] =
          CatmullRom(static_cast<double>(static_cast<float>(x) / kPositions));
    }
    return w;
  }();
  constexpr int kWindowOffset = 1;  // the window starts one pixel before the sample
  constexpr int kBorder = kWindowOffset + 1;
  constexpr double kInputOffset = 0.5 - 1;  // centre sampling, less the border's extra pixel
  const int in_width = reduced.width(), in_height = reduced.height();
  const double det = a * d;
  const double tmp = 1.0 / det;
  const double ia = tmp * d, ib = -tmp * 0.0, ic = -tmp * 0.0, id = tmp * a;

  LightImage out;
  out.width = RoundToInt(in_width * a);
  out.height = RoundToInt(in_height * d);
  out.light.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * kBands);
  const auto invert = [&](double x, double y, double* ox, double* oy) {
    *ox = ia * x + ib * y - kInputOffset;
    *oy = ic * x + id * y - kInputOffset;
  };
  for (const Rect& tile : Tiles(out.width, out.height, reduced.boxed_rows())) {
    // The input the tile needs, in the bordered picture's coordinates, then the picture's own.
    double x1, y1, x2, y2, x3, y3, x4, y4;
    invert(tile.left, tile.top, &x1, &y1);
    invert(tile.left, tile.bottom(), &x3, &y3);
    invert(tile.right(), tile.top, &x2, &y2);
    invert(tile.right(), tile.bottom(), &x4, &y4);
    const double left = std::min(x1, std::min(x2, std::min(x3, x4)));
    const double right = std::max(x1, std::max(x2, std::max(x3, x4)));
    const double top = std::min(y1, std::min(y2, std::min(y3, y4)));
    const double bottom = std::max(y1, std::max(y2, std::max(y3, y4)));
    Rect need{RoundToInt(left), RoundToInt(top), RoundToInt(right - left),
              RoundToInt(bottom - top)};
    need = {need.left - 1, need.top - 1, need.width + 2 + 3, need.height + 2 + 3};
    const int l = std::max(need.left, 0) - kBorder, t = std::max(need.top, 0) - kBorder;
    const int r = std::min(need.right(), in_width + 2 * kBorder + 1) - kBorder;
    const int b = std::min(need.bottom(), in_height + 2 * kBorder + 1) - kBorder;
    const Rect part{std::max(l, 0), std::max(t, 0), std::min(r, in_width) - std::max(l, 0),
                    std::min(b, in_height) - std::max(t, 0)};
    const LightImage piece = reduced.Region(part);
    const auto at = [&](int x, int y, int band) {
      x = std::clamp(x - kBorder, 0, in_width - 1) - part.left;
      y = std::clamp(y - kBorder, 0, in_height - 1) - part.top;
      return piece.light[(static_cast<size_t>(y) * static_cast<size_t>(piece.width) +
                          static_cast<size_t>(x)) *
                             kBands +
                         static_cast<size_t>(band)];
    };

    for (int y = tile.top; y < tile.bottom(); ++y) {
      const double ox = tile.left, oy = y;
      double ix = ia * ox + ib * oy;
      double iy = ic * ox + id * oy;
      ix -= kInputOffset;
      iy -= kInputOffset;
      ix += kWindowOffset;
      iy += kWindowOffset;
      float* q = &out.light[(static_cast<size_t>(y) * static_cast<size_t>(out.width) +
                             static_cast<size_t>(tile.left)) *
                            kBands];
      for (int x = tile.left; x < tile.right(); ++x, q += kBands) {
        const int fx = static_cast<int>(std::floor(ix)), fy = static_cast<int>(std::floor(iy));
        if (fx >= kWindowOffset && fx <= kWindowOffset + in_width && fy >= kWindowOffset &&
            fy <= kWindowOffset + in_height) {
          const int tx = ((static_cast<int>(ix * kPositions * 2) & (kPositions * 2 - 1)) + 1) >> 1;
          const int ty = ((static_cast<int>(iy * kPositions * 2) & (kPositions * 2 - 1)) + 1) >> 1;
          const int px = static_cast<int>(ix) - 1, py = static_cast<int>(iy) - 1;
          const std::array<double, 4>& cx = weights[static_cast<size_t>(tx)];
          const std::array<double, 4>& cy = weights[static_cast<size_t>(ty)];
          for (int band = 0; band < kBands; ++band) {
            float r[4];
            for (int k = 0; k < 4; ++k) {
              r[k] = Cubic(at(px, py + k, band), at(px + 1, py + k, band),
                           at(px + 2, py + k, band), at(px + 3, py + k, band), cx);
            }
            q[band] = Cubic(r[0], r[1], r[2], r[3], cy);
          }
        } else {
          for (int band = 0; band < kBands; ++band) q[band] = 0.0f;
        }
        ix += ia;
        iy += ic;
      }
    }
  }
  return out;
}

}  // namespace

LightImage ResizeLight(const LightImage& picture, int width, int height) {
  double hscale = static_cast<double>(width) / picture.width;
  double vscale = static_cast<double>(height) / picture.height;
  hscale = std::max(hscale, 1.0 / picture.width);
  vscale = std::max(vscale, 1.0 / picture.height);
  const Reduced reduced(picture, hscale, vscale);
  if (hscale > 1.0 || vscale > 1.0) {
    return Enlarge(reduced, std::max(hscale, 1.0), std::max(vscale, 1.0));
  }
  LightImage result;
  result.width = reduced.width();
  result.height = reduced.height();
  result.light.resize(static_cast<size_t>(result.width) * static_cast<size_t>(result.height) *
                      kBands);
  for (const Rect& tile : Tiles(result.width, result.height, reduced.boxed_rows())) {
    Paste(reduced.Region(tile), tile.left, tile.top, result);
  }
  return result;
}

}  // namespace raw
