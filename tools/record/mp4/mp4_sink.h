// Turns timed screens into an MP4 video at a constant frame rate, each screen shown from the frame
// nearest its time (see ScreenSchedule), with a sound track that rings the program's bells as the
// final screen appears, as the PC speaker rang them. The final screen is held for hold_ns, and
// at least until the bells have finished.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/record/frame_sink.h"
#include "backends/record/screen_schedule.h"
#include "settings/look.h"
#include "tools/common/output_file.h"
#include "tools/record/crt_painter.h"
#include "tools/record/geometry.h"
#include "tools/record/mp4/mp4_writer.h"

namespace record {

class Mp4Sink final : public FrameSink {
 public:
  // The temporary file is made at once, so an unwritable folder shows before the run.
  Mp4Sink(const tools::OutputName& path, Geometry geometry, int fps, int64_t hold_ns,
          look::Look look = look::Look::kSharp);

  void Bells(int count) override { bells_ += count; }
  void BellsAt(int count, int64_t time_ns) override { earlier_bells_.push_back({count, time_ns}); }

  void Add(const Frame& frame, int64_t time_ns) override;
  void Finish() override;

 private:
  void Show(const Frame& frame, int64_t start, int64_t duration);

  tools::OutputFile out_;
  Geometry geometry_;
  int fps_;
  int64_t hold_ns_;
  Geometry picture_;  // the size the screen is handed to the writer at
  int bells_ = 0;
  struct Rung {
    int count;
    int64_t time_ns;
  };
  std::vector<Rung> earlier_bells_;
  std::optional<CrtPainter> crt_;  // with the CRT look
  Mp4Writer writer_;
  ScreenSchedule schedule_;
  std::vector<uint32_t> argb_;
  std::vector<uint32_t> canvas_;  // the picture on its canvas, when on one
  int64_t last_start_ = 0;        // the frame the screen shown last starts at
  int64_t end_ = 0;               // the frame after the last
};

// The sound track of a video end_s seconds long: silence, and each count of bells from its at_s on.
struct BellsRung {
  int count;
  double at_s;
};
std::vector<float> BellTrack(const std::vector<BellsRung>& bells, double end_s);

}  // namespace record
