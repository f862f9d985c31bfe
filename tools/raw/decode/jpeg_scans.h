// How many scans a JPEG file holds, counted from its markers without decoding anything. A
// progressive JPEG refines the whole picture once a scan, so its decoding costs the picture's
// size times its scans: a few thousand scans that hold nothing cost minutes.
#pragma once

#include <cstdint>
#include <span>

namespace raw {

// A progressive JPEG from a camera or an encoder has about ten.
inline constexpr int kMostJpegScans = 100;

// The scans (start-of-scan markers) in the JPEG file open at fd, counting no further than
// stop_after + 1. A file that ends early is counted as far as it goes; the decoder reports it.
int CountJpegScans(int fd, int stop_after);
// The same for a JPEG file's bytes in memory.
int CountJpegScans(std::span<const uint8_t> bytes, int stop_after);

}  // namespace raw
