/*
 * Decodes a video file with the FFmpeg libraries into a VideoFile: stream facts, the number of
 * pictures, every sound sample and the last picture as RGB. ReadVideo opens the file, opens a
 * decoder for the best video stream and one for the best audio stream, sends each packet to its
 * stream's decoder and drains what comes out, then flushes both decoders. Drain keeps only the
 * latest picture in one frame, which is converted to RGB once decoding ends.
 */
#include "tests/record/video_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <stdexcept>

namespace record_test {
namespace {

struct Decoder {
  AVCodecContext* context = nullptr;
  // stream stays -1 and context null when the file has no stream of that kind; the destructor
  // frees whatever context was made.
  int stream = -1;
  ~Decoder() { avcodec_free_context(&context); }
};

void OpenDecoder(AVFormatContext* format, AVMediaType type, Decoder& decoder) {
  decoder.stream = av_find_best_stream(format, type, -1, -1, nullptr, 0);
  // A missing stream is not an error: the decoder is left unopened and skipped when flushing.
  if (decoder.stream < 0) return;
  const AVCodecParameters* parameters = format->streams[decoder.stream]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  decoder.context = avcodec_alloc_context3(codec);
  // A failure at any step throws; the context already allocated is still freed by Decoder's
  // destructor.
  if (codec == nullptr || avcodec_parameters_to_context(decoder.context, parameters) < 0 ||
      avcodec_open2(decoder.context, codec, nullptr) < 0) {
    throw std::runtime_error("no decoder");
  }
}

void ConvertPicture(const AVFrame* frame, VideoFile& video) {
  // The picture is only converted, not resized; point sampling keeps each shared colour sample
  // over its whole 2 x 2 block without blending.
  SwsContext* to_rgb = sws_getContext(
      frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
      frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
  const int* matrix =
      sws_getCoefficients(frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
  sws_setColorspaceDetails(to_rgb, matrix, frame->color_range == AVCOL_RANGE_JPEG, matrix, 1, 0,
                           1 << 16, 1 << 16);
  video.last_rgb.resize(static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height) * 3);
  uint8_t* planes[1] = {video.last_rgb.data()};
  // RGB24 is one packed plane of 3 bytes a pixel with no row padding.
  const int strides[1] = {frame->width * 3};
  sws_scale(to_rgb, frame->data, frame->linesize, 0, frame->height, planes, strides);
  sws_freeContext(to_rgb);
}

void KeepSound(const AVFrame* frame, VideoFile& video) {
  // Samples are read from the first data plane as 32-bit floats, nb_samples of them a frame.
  const auto* samples = reinterpret_cast<const float*>(frame->data[0]);
  video.audio.insert(video.audio.end(), samples, samples + frame->nb_samples);
}

// Takes what the decoder has ready: sound is kept, of the pictures only the latest, in last.
void Drain(Decoder& decoder, AVFrame* frame, AVFrame* last, VideoFile& video, bool picture) {
  // Frames are received until the decoder has none ready or has ended; moving each picture into
  // last leaves frame empty for the next call.
  while (avcodec_receive_frame(decoder.context, frame) == 0) {
    if (picture) {
      ++video.frames;
      av_frame_unref(last);
      av_frame_move_ref(last, frame);
    } else {
      KeepSound(frame, video);
      av_frame_unref(frame);
    }
  }
}

}  // namespace

VideoFile ReadVideo(const std::string& path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    throw std::runtime_error("cannot open " + path);
  }
  std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closed(&format,
                                                                        avformat_close_input);
  if (avformat_find_stream_info(format, nullptr) < 0)
    throw std::runtime_error(path + ": no streams");
  VideoFile video;
  // The container's duration is in AV_TIME_BASE units, so dividing gives seconds.
  video.duration_s = static_cast<double>(format->duration) / AV_TIME_BASE;
  Decoder pictures, sound;
  OpenDecoder(format, AVMEDIA_TYPE_VIDEO, pictures);
  OpenDecoder(format, AVMEDIA_TYPE_AUDIO, sound);
  if (pictures.stream >= 0) {
    const AVStream* stream = format->streams[pictures.stream];
    video.video_codec = avcodec_get_name(stream->codecpar->codec_id);
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format));
    video.pixel_format = name != nullptr ? name : "";
    video.width = stream->codecpar->width;
    video.height = stream->codecpar->height;
    video.aspect_num = stream->codecpar->sample_aspect_ratio.num;
    video.aspect_den = stream->codecpar->sample_aspect_ratio.den;
    video.rate_num = stream->r_frame_rate.num;
    video.rate_den = stream->r_frame_rate.den;
    const auto name_or_empty = [](const char* text) { return std::string(text ? text : ""); };
    video.colour_range = name_or_empty(av_color_range_name(stream->codecpar->color_range));
    video.primaries = name_or_empty(av_color_primaries_name(stream->codecpar->color_primaries));
    video.transfer = name_or_empty(av_color_transfer_name(stream->codecpar->color_trc));
    video.matrix = name_or_empty(av_color_space_name(stream->codecpar->color_space));
  }
  if (sound.stream >= 0) {
    const AVStream* stream = format->streams[sound.stream];
    video.audio_codec = avcodec_get_name(stream->codecpar->codec_id);
    video.sample_rate = stream->codecpar->sample_rate;
  }

  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  AVFrame* last = av_frame_alloc();
  while (av_read_frame(format, packet) >= 0) {
    // Each packet goes only to the decoder whose stream it belongs to; packets of any other stream
    // are dropped.
    for (Decoder* decoder : {&pictures, &sound}) {
      if (packet->stream_index != decoder->stream) continue;
      avcodec_send_packet(decoder->context, packet);
      Drain(*decoder, frame, last, video, decoder == &pictures);
    }
    av_packet_unref(packet);
  }
  // A null packet flushes the decoder, so pictures it still holds back, and their count, are
  // received as well.
  for (Decoder* decoder : {&pictures, &sound}) {
    if (decoder->context == nullptr) continue;
    avcodec_send_packet(decoder->context, nullptr);
    Drain(*decoder, frame, last, video, decoder == &pictures);
  }
  // With no picture decoded, last_rgb stays empty.
  if (video.frames > 0) ConvertPicture(last, video);
  av_frame_free(&last);
  av_frame_free(&frame);
  av_packet_free(&packet);
  return video;
}

}  // namespace record_test
