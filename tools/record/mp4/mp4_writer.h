// Makes an MP4 through libavformat: H.264 video in yuv420p, the form every phone and browser
// plays, and AAC audio from libavcodec's own encoder. The file is made in memory, so its index can
// go before the media ("fast start"): a browser plays it as it arrives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/record/mp4/aac_encoder.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace record {

class Mp4Writer {
 public:
  // The file as it is written; the muxer seeks back and reads it again.
  struct Memory {
    std::string bytes;
    int64_t at = 0;
  };

  // A video of width x height pixels at fps frames a second, of pictures picture_width x
  // picture_height, each picture pixel a whole block of the video's. Its screen, screen_width x
  // screen_height of its pixels (all of them, or the middle of a canvas), is shown at 4:3 whatever
  // its size, and the pixels' shape is stated so. Throws ToolError.
  Mp4Writer(int width, int height, int fps, int picture_width, int picture_height, int screen_width,
            int screen_height);
  ~Mp4Writer();
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // The picture to show from now on, picture_width x picture_height opaque 0xAARRGGBB words.
  void SetPicture(const std::vector<uint32_t>& argb);
  // Shows the picture set last for the frames from first up to, not including, end.
  void PutFrames(int64_t first, int64_t end);
  // The whole sound track, mono samples from -1 to 1 at kAudioSampleRate, starting with the video.
  void PutAudio(const std::vector<float>& samples);
  // Flushes both encoders and returns the whole file.
  std::string Close();

 private:
  void SetUpVideo(int width, int height, int fps, int picture_width, int picture_height,
                  int screen_width, int screen_height);
  void SetUpAudio();
  // Sends frame (null: the end) to the encoder and writes the packets it gives back.
  void Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
  void Check(int result, const char* what) const;

  Memory file_;
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* to_yuv_ = nullptr;
  int picture_width_ = 0, picture_height_ = 0;
  bool picture_new_ = false;
};

}  // namespace record
