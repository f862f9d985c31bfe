// The MP4's sound encoder, libavcodec's own AAC, set up in one place for the recorder's MP4 and for
// the bells the page's MP4 carries (bells_module_main.cpp), so both sound the same.
#pragma once

struct AVCodecContext;

namespace record {

inline constexpr int kAudioSampleRate = 48000;

// Mono at kAudioSampleRate, 96 kbit/s. global_header: the decoder's configuration in the
// extradata rather than in every packet. The caller frees it (avcodec_free_context). Throws
// ToolError.
AVCodecContext* OpenAacEncoder(bool global_header);

}  // namespace record
