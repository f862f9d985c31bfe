/*
 * Opens libavcodec's AAC encoder with the settings both MP4 paths share, and turns any libavcodec
 * failure into a ToolError carrying av_strerror's text.
 */
#include "tools/record/mp4/aac_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cerrno>
#include <string>

#include "tools/common/tool_error.h"

namespace record {
namespace {

constexpr int64_t kAudioBitRate = 96'000;

[[noreturn]] void Fail(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  throw tools::ToolError(std::string("AAC encoder: ") + text);
}

}  // namespace

AVCodecContext* OpenAacEncoder(bool global_header) {
  const AVCodec* codec = avcodec_find_encoder_by_name("aac");
  if (codec == nullptr) throw tools::ToolError("this libavcodec has no AAC encoder");
  AVCodecContext* audio = avcodec_alloc_context3(codec);
  // Fail never returns, so a null context is never configured or opened.
  if (audio == nullptr) Fail(AVERROR(ENOMEM));
  audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
  audio->sample_rate = kAudioSampleRate;
  av_channel_layout_default(&audio->ch_layout, 1);
  audio->bit_rate = kAudioBitRate;
  audio->time_base = AVRational{1, kAudioSampleRate};
  if (global_header) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // On a failed open the context is freed before Fail throws, so the caller never gets, or has to
  // free, a half-made encoder.
  if (const int opened = avcodec_open2(audio, codec, nullptr); opened < 0) {
    avcodec_free_context(&audio);
    Fail(opened);
  }
  return audio;
}

}  // namespace record
