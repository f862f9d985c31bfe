// Writes the page's MP4 sound ahead of time: the four bells encoded by the recorder's own AAC
// encoder (aac_encoder.h), as a JavaScript module the page's MP4 places at the moment the bells
// ring (backends/browser/web/mp4.js), so that the page's MP4 has AAC sound like the native one in
// browsers that have no AAC encoder of their own. Run at the page's build:
//
//   bells-aac-module OUT.js
//
// AAC frames overlap their neighbours, so the packets are taken as the encoder made them with
// silence before and after: a silent packet, repeated, leads up to them and follows them, and
// the decoder's state at the bells is the encoder's.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/base64.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <string>
#include <vector>

#include "machine/speaker.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_error.h"
#include "tools/record/mp4/aac_encoder.h"

namespace {

constexpr int kBells = 4;
// Frames of silence before the bells' first frame and after their last: enough that the packets
// around the bells are the encoder's steady silence.
constexpr int kLeadFrames = 4;
constexpr int kTailFrames = 8;

using Packet = std::vector<uint8_t>;

std::string Base64(const uint8_t* data, size_t size) {
  std::string text(AV_BASE64_SIZE(size), '\0');
  av_base64_encode(text.data(), static_cast<int>(text.size()), data, static_cast<int>(size));
  text.resize(text.find('\0'));
  return text;
}

// The encoder's packets for the samples, in order, the first its priming packet.
std::vector<Packet> Encode(AVCodecContext* aac, const std::vector<float>& samples) {
  std::vector<Packet> packets;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  if (frame == nullptr || packet == nullptr) throw tools::ToolError("out of memory");
  const auto drain = [&] {
    while (avcodec_receive_packet(aac, packet) == 0) {
      packets.emplace_back(packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
  };
  const auto size = static_cast<size_t>(aac->frame_size);
  for (size_t at = 0; at < samples.size(); at += size) {
    frame->format = aac->sample_fmt;
    frame->sample_rate = aac->sample_rate;
    frame->nb_samples = aac->frame_size;
    if (av_channel_layout_copy(&frame->ch_layout, &aac->ch_layout) < 0 ||
        av_frame_get_buffer(frame, 0) < 0) {
      throw tools::ToolError("out of memory");
    }
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(at), size,
                reinterpret_cast<float*>(frame->data[0]));
    frame->pts = static_cast<int64_t>(at);
    if (avcodec_send_frame(aac, frame) < 0) throw tools::ToolError("the AAC encoder failed");
    av_frame_unref(frame);
    drain();
  }
  avcodec_send_frame(aac, nullptr);
  drain();
  av_packet_free(&packet);
  av_frame_free(&frame);
  return packets;
}

std::string Module(AVCodecContext* aac) {
  const auto frame = static_cast<size_t>(aac->frame_size);
  const std::vector<int16_t> bells = pc::BellSamples(kBells, record::kAudioSampleRate);
  std::vector<float> samples(kLeadFrames * frame, 0.0f);
  for (const int16_t sample : bells) samples.push_back(sample / 32768.0f);
  samples.resize(((samples.size() + frame - 1) / frame + kTailFrames) * frame, 0.0f);
  const std::vector<Packet> packets = Encode(aac, samples);
  // packets[0] primes the decoder: each sample is heard one frame after it went in, so the bells,
  // which went in at frame kLeadFrames, are heard from packets[kLeadFrames + 1] on. The packets
  // just before it already change (the encoder's windows see them coming): the module keeps
  // every packet from the first that is not the steady silence to the last.
  const Packet& silence = packets.back();
  const size_t heard = kLeadFrames + 1;
  size_t first = 1;
  while (first < heard && packets[first] == silence) ++first;
  size_t last = packets.size() - 1;
  while (last > heard && packets[last] == silence) --last;
  if (first == 1) throw tools::ToolError("no steady silence before the bells");
  std::string text =
      "// Made at build time by bells-aac-module (tools/record/mp4/bells_module_main.cpp): the "
      "program's\n// bells as the recorder's AAC encoder encodes them, for the page's MP4 (mp4.js)."
      "\nexport const BELLS_AAC = {\n";
  text += "  sampleRate: " + std::to_string(record::kAudioSampleRate) + ",\n";
  text += "  frameSamples: " + std::to_string(frame) + ",\n";
  text += "  config: '" + Base64(aac->extradata, static_cast<size_t>(aac->extradata_size)) + "',\n";
  text += "  silence: '" + Base64(silence.data(), silence.size()) + "',\n";
  text += "  // How long they ring: the video's final screen lasts at least as long.\n";
  text += "  seconds: " + std::to_string(pc::BellsSeconds(kBells)) + ",\n";
  text += "  // The bells are heard from packets[bellsFrom] on.\n";
  text += "  bellsFrom: " + std::to_string(heard - first) + ",\n";
  text += "  packets: [\n";
  for (size_t k = first; k <= last; ++k) {
    text += "    '" + Base64(packets[k].data(), packets[k].size()) + "',\n";
  }
  text += "  ],\n};\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::ReportFailures("bells-aac-module", [&] {
    if (argc != 2) throw tools::ToolError("usage: bells-aac-module OUT.js");
    av_log_set_level(AV_LOG_ERROR);  // the encoder's notes are not for the build's log
    AVCodecContext* aac = record::OpenAacEncoder(true);
    struct Freed {
      AVCodecContext*& aac;
      ~Freed() { avcodec_free_context(&aac); }
    } freed{aac};
    tools::OutputFile out(argv[1]);
    out.Write(Module(aac));
    out.Commit();
    return 0;
  });
}
