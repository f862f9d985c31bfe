// Reads a video file back through libavformat and libavcodec, as a player would, for checking
// what was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace record_test {

struct VideoFile {
  std::string video_codec, pixel_format;
  int width = 0, height = 0;
  int aspect_num = 0, aspect_den = 0;  // of a pixel, as the stream states it
  int rate_num = 0, rate_den = 0;      // frames a second
  // The colour description as a player reads it: "tv" or "pc"; primaries, transfer and matrix by
  // libavutil's names ("bt709", "iec61966-2-1", "unknown").
  std::string colour_range, primaries, transfer, matrix;
  double duration_s = 0;          // of the file
  int frames = 0;                 // decoded
  std::vector<uint8_t> last_rgb;  // the last frame, 3 bytes a pixel

  std::string audio_codec;
  int sample_rate = 0;
  std::vector<float> audio;  // mono samples from the start of the file
};

// Throws std::runtime_error when the file cannot be read.
VideoFile ReadVideo(const std::string& path);

}  // namespace record_test
