// What one picture may cost to decode and fit: every input finishes or is refused within a few
// seconds of processor time and about a gigabyte of memory, whatever its header claims and
// however its data is laid out.
//
// The header's figures are checked before any pixel is decoded (CheckHeader, and the scans of a
// progressive JPEG), and libvips is stopped when the budget is spent while it computes (Watch).
// Several pictures may decode at once, each on a thread of its own with a budget of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>
#include <vips/vips8>

#include "tools/raw/decode/jpeg_scans.h"

namespace raw {

// Processor time (all threads) for one picture, from opening it to its fitted pixels: the work
// stops within a tenth of a second past it. A 64-megapixel picture at 16 bits takes 1.5 s on a
// slow machine.
inline constexpr double kMostProcessorSeconds = 2.5;
// libvips' own pixel buffers for one picture.
inline constexpr size_t kMostImageMemory = size_t{1} << 30;
// Taller than this, a picture costs libvips' per-row work for every row, whatever its width; no
// camera or common encoder makes a longer side.
inline constexpr int kMostSide = 65535;
// Grey, grey and alpha, RGB, RGBA or CMYK, CMYK and alpha.
inline constexpr int kMostBands = 5;
// 32-bit integers or floats per sample; 64-bit ones and complex numbers are no photograph's.
inline constexpr size_t kMostSampleBytes = 4;

// The budget of the picture this thread is about to read, from now until this ends. Once it is
// spent, every image this thread handed to Watch is killed: libvips stops at the next piece of it
// any of its threads asks for, and the computation fails with a vips::VError.
//
// The system counts processor time for the whole process, not for one picture, and libvips'
// worker threads serve every picture; so the time spent while several budgets are open is charged
// to them in equal shares (they decode side by side, each with as many libvips threads), and
// libvips' memory is allowed a gigabyte for each open budget.
class Budget {
 public:
  Budget();
  ~Budget();
  Budget(const Budget&) = delete;
  Budget& operator=(const Budget&) = delete;

  // Why the budget stopped the work ("" when it did not): for the message.
  std::string Spent() const;
  // Whether the budget stopped the work for its processor time, which is counted for this
  // picture alone whatever else decodes beside it.
  bool SpentTime() const;
  // Whether another budget was open at any time while this one was: libvips' memory and its
  // error messages were then shared with another picture.
  bool Shared() const;

  // For the budgets' own bookkeeping (work_budget.cpp), under its lock.
  struct Account {
    uint64_t id = 0;
    double charged_seconds = 0;
    std::atomic<int> spent{0};
    bool shared = false;
    std::vector<VipsImage*> watched;
  };

 private:
  Account account_;
};

// Throws a ToolError naming path when the picture's size, shape or samples ask for more than the
// budget allows.
void CheckHeader(const std::string& path, const vips::VImage& picture);

// Throws a ToolError naming path when the JPEG open at fd holds more scans than kMostJpegScans.
void CheckJpegScans(const std::string& path, int fd);

// Stops the computation of image (which then fails with a vips::VError) once the budget open on
// this thread is spent: in time, or in libvips' memory, checked whenever image's computation
// reports progress. The first image of a pipeline stops it soonest, the last reports its progress.
// Without a budget open on this thread, nothing watches image.
void Watch(const vips::VImage& image);

}  // namespace raw
