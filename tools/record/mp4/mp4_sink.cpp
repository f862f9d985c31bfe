#include "tools/record/mp4/mp4_sink.h"

#include <algorithm>
#include <cmath>

#include "machine/speaker.h"
#include "tools/common/tool_error.h"
#include "tools/record/enlarge.h"

namespace record {

std::vector<float> BellTrack(const std::vector<BellsRung>& rung, double end_s) {
  std::vector<float> track(static_cast<size_t>(std::llround(end_s * kAudioSampleRate)), 0.0f);
  for (const BellsRung& r : rung) {
    const std::vector<int16_t> bells = pc::BellSamples(r.count, kAudioSampleRate);
    const auto at =
        std::min(track.size(), static_cast<size_t>(std::llround(r.at_s * kAudioSampleRate)));
    const size_t fits = std::min(bells.size(), track.size() - at);
    for (size_t k = 0; k < fits; ++k) track[at + k] = bells[k] / 32768.0f;
  }
  return track;
}

Mp4Sink::Mp4Sink(const tools::OutputName& path, Geometry geometry, int fps, int64_t hold_ns,
                 look::Look look)
    : out_(path),
      geometry_(std::move(geometry)),
      fps_(fps),
      hold_ns_(hold_ns),
      // Whole rows for every screen row (1200 is 6 x 200): the encoder's scaler enlarges the screen
      // itself, which is quicker than handing it the enlarged picture. Else the rows are spread
      // here, as in every other output. The CRT look is drawn here at the video's size.
      // On a canvas, the writer takes the whole canvas.
      picture_(geometry_.height() % kHeight == 0 && look == look::Look::kSharp &&
                       !geometry_.on_canvas()
                   ? Geometry::Raw()
                   : geometry_),
      writer_(geometry_.canvas_width(), geometry_.canvas_height(), fps, picture_.canvas_width(),
              picture_.canvas_height(), geometry_.width(), geometry_.height()),
      schedule_(fps, 1, [this](const Frame& frame, int64_t start, int64_t duration) {
        Show(frame, start, duration);
      }) {
  if (look == look::Look::kCrt) crt_.emplace(geometry_);
}

void Mp4Sink::Add(const Frame& frame, int64_t time_ns) { schedule_.Add(frame, time_ns); }

void Mp4Sink::Show(const Frame& frame, int64_t start, int64_t duration) {
  last_start_ = start;
  if (crt_) {
    if (!geometry_.on_canvas()) {
      writer_.SetPicture(crt_->Paint(frame));
    } else {
      PlaceOnCanvas(crt_->Paint(frame), geometry_, canvas_);
      writer_.SetPicture(canvas_);
    }
  } else {
    Enlarge(frame, picture_, ArgbOf(frame.palette), argb_);
    if (!geometry_.on_canvas()) {
      writer_.SetPicture(argb_);
    } else {
      PlaceOnCanvas(argb_, geometry_, canvas_);
      writer_.SetPicture(canvas_);
    }
  }
  writer_.PutFrames(start, start + duration);
  end_ = start + duration;
}

void Mp4Sink::Finish() {
  // A frame at least, or the final screen would not be seen; and the bells are not cut short.
  const int64_t hold =
      std::max<int64_t>({1, (hold_ns_ * fps_ + 500'000'000) / 1'000'000'000,
                         static_cast<int64_t>(std::ceil(pc::BellsSeconds(bells_) * fps_))});
  if (!schedule_.Finish(hold)) throw tools::ToolError(kNoScreen);
  // The bells ring as the final screen appears.
  // An earlier run's bells ring from the frame its final screen was shown at.
  std::vector<BellsRung> rung;
  for (const Rung& r : earlier_bells_) {
    rung.push_back(
        {r.count,
         static_cast<double>(std::llround(static_cast<double>(r.time_ns) * fps_ / 1e9)) / fps_});
  }
  rung.push_back({bells_, static_cast<double>(last_start_) / fps_});
  writer_.PutAudio(BellTrack(rung, static_cast<double>(end_) / fps_));
  out_.Write(writer_.Close());
  out_.Commit();
}

}  // namespace record
