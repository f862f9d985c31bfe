// Writes an MP4 through libavformat: H.264 video in yuv420p, the form every phone and browser
// plays, and AAC audio from libavcodec's own encoder.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tools/record/output_file.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace record {

inline constexpr int kAudioSampleRate = 48000;

class Mp4Writer {
 public:
  // A video of width x height pixels at fps frames a second, shown at 4:3 whatever its size.
  // Throws OutputError.
  Mp4Writer(OutputFile& out, int width, int height, int fps);
  ~Mp4Writer();
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // The picture to show from now on, width x height opaque 0xAARRGGBB words.
  void SetPicture(const std::vector<uint32_t>& argb);
  // Shows the picture set last for the frames from first up to, not including, end.
  void PutFrames(int64_t first, int64_t end);
  // The whole sound track, mono samples from -1 to 1 at kAudioSampleRate, starting with the video.
  void PutAudio(const std::vector<float>& samples);
  // Flushes both encoders and finishes the file; the caller commits it.
  void Close();

 private:
  void SetUpVideo(int width, int height, int fps);
  void SetUpAudio();
  // Sends frame (null: the end) to the encoder and writes the packets it gives back.
  void Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
  void Check(int result, const char* what) const;

  OutputFile& out_;
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* to_yuv_ = nullptr;
  bool picture_new_ = false;
};

}  // namespace record
