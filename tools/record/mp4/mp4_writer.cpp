/*
 * Builds an MP4 wholly in memory through libavformat. The constructor points the muxer at a
 * growable byte string through read, write and seek callbacks, adds an H.264 and an AAC stream,
 * and writes the header. SetPicture converts an ARGB picture to yuv420p in the one frame the
 * writer keeps, and PutFrames encodes that frame once per frame number, so a screen lasting many
 * frames is converted only once. PutAudio feeds the whole sound track in encoder-sized pieces.
 * Close drains both encoders and writes the trailer, during which the fast-start pass opens the
 * output again through OpenReadBack and reads a copy of the bytes. The calls go: constructor,
 * SetPicture before each run of PutFrames, PutAudio, then Close once, since Close moves the bytes
 * out.
 */
#include "tools/record/mp4/mp4_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "machine/monitor.h"
#include "tools/common/tool_error.h"

namespace record {
namespace {

// Size of the buffer each memory AVIOContext gets from av_malloc; FreeContext gives it back.
constexpr int kIoBufferBytes = 1 << 16;
// x264's choices: the screen is flat colour in sharp blocks, which a low constant rate factor keeps
// sharp at a small size; "veryfast" is as good as slower presets on such pictures.
constexpr char kPreset[] = "veryfast";
constexpr char kRateFactor[] = "20";

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

// The file in memory, for the muxer: written, read back and rewritten in place.
int ReadMemory(void* opaque, uint8_t* data, int size) {
  auto* file = static_cast<Mp4Writer::Memory*>(opaque);
  // Reads go on from the shared position at; past the end the muxer gets AVERROR_EOF, not 0.
  const int64_t left = static_cast<int64_t>(file->bytes.size()) - file->at;
  if (left <= 0) return AVERROR_EOF;
  const int n = static_cast<int>(std::min<int64_t>(size, left));
  std::memcpy(data, file->bytes.data() + file->at, static_cast<size_t>(n));
  file->at += n;
  return n;
}

// Writing inside the string overwrites in place, and writing past its end grows it: with 12 bytes
// and at 20, a 4-byte write resizes to 24, and bytes 12 to 19 become zero.
int WriteMemory(void* opaque, uint8_t* data, int size) {
  auto* file = static_cast<Mp4Writer::Memory*>(opaque);
  const auto at = static_cast<size_t>(file->at);
  if (file->bytes.size() < at + static_cast<size_t>(size))
    file->bytes.resize(at + static_cast<size_t>(size));
  std::memcpy(file->bytes.data() + at, data, static_cast<size_t>(size));
  file->at += size;
  return size;
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
  auto* file = static_cast<Mp4Writer::Memory*>(opaque);
  const auto size = static_cast<int64_t>(file->bytes.size());
  // AVSEEK_FORCE is only a hint and is masked off; AVSEEK_SIZE asks for the length and leaves the
  // position where it is.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return size;
    case SEEK_SET:
      break;
    case SEEK_CUR:
      offset += file->at;
      break;
    case SEEK_END:
      offset += size;
      break;
    default:
      return AVERROR(EINVAL);
  }
  // A position past the end is allowed: a later read reports EOF, and a later write fills the gap
  // with zero bytes.
  if (offset < 0) return AVERROR(EINVAL);
  // The new position is both stored and returned, as the seek callback must report it.
  return file->at = offset;
}

// With writable false no write callback is given, so the context can only read; if the context
// cannot be made, no one owns the buffer, so it is freed here.
AVIOContext* MemoryContext(Mp4Writer::Memory* file, bool writable) {
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return nullptr;
  AVIOContext* io = avio_alloc_context(buffer, kIoBufferBytes, writable, file, ReadMemory,
                                       writable ? WriteMemory : nullptr, SeekMemory);
  if (io == nullptr) av_free(buffer);
  return io;
}

// avio_context_free does not free the buffer, so it is freed first, through the context's own
// pointer to it.
void FreeContext(AVIOContext*& io) {
  if (io != nullptr) av_freep(&io->buffer);
  avio_context_free(&io);
}

// For "fast start" the muxer opens its output again to read it: a second view of the memory.
struct ReadBack {
  // A copy of the bytes with its own position, so reading back never moves the writer's at.
  Mp4Writer::Memory view;
};

// Serves only reads; the URL is ignored, and the snapshot is the file as written so far, held in a
// heap ReadBack that only CloseReadBack deletes.
int OpenReadBack(AVFormatContext* format, AVIOContext** io, const char*, int flags,
                 AVDictionary**) {
  if (flags & AVIO_FLAG_WRITE) return AVERROR(EINVAL);
  auto* file = static_cast<Mp4Writer::Memory*>(format->opaque);
  auto* view = new ReadBack{{file->bytes, 0}};
  *io = MemoryContext(&view->view, false);
  if (*io == nullptr) {
    delete view;
    return AVERROR(ENOMEM);
  }
  return 0;
}

// io->opaque is the Memory that is the ReadBack's first and only member, so it shares the
// ReadBack's address and the cast recovers the object to delete.
int CloseReadBack(AVFormatContext*, AVIOContext* io) {
  delete reinterpret_cast<ReadBack*>(io->opaque);
  FreeContext(io);
  return 0;
}

}  // namespace

// The order matters: the muxer and its in-memory output come first, the streams need format_, and
// the header can only be written once both streams exist.
Mp4Writer::Mp4Writer(int width, int height, int fps, int picture_width, int picture_height,
                     int screen_width, int screen_height) {
  // Errors come back as results, and the encoders' statistics are nobody's business.
  av_log_set_level(AV_LOG_QUIET);
  Check(avformat_alloc_output_context2(&format_, nullptr, "mp4", nullptr), "MP4 muxer");
  io_ = MemoryContext(&file_, true);
  if (io_ == nullptr) Check(AVERROR(ENOMEM), "MP4 output");
  // Marked seekable so the muxer may go back and rewrite earlier bytes, which the memory callbacks
  // support.
  io_->seekable = AVIO_SEEKABLE_NORMAL;
  format_->pb = io_;
  // opaque carries the Memory to OpenReadBack, which snapshots it when the muxer opens the output
  // again.
  format_->opaque = &file_;
  format_->io_open = OpenReadBack;
  format_->io_close2 = CloseReadBack;
  packet_ = av_packet_alloc();
  if (packet_ == nullptr) Check(AVERROR(ENOMEM), "MP4 output");
  SetUpVideo(width, height, fps, picture_width, picture_height, screen_width, screen_height);
  SetUpAudio();
  AVDictionary* muxer_options = nullptr;
  // +faststart has the trailer step move the index ahead of the media, reading the file back
  // through io_open.
  av_dict_set(&muxer_options, "movflags", "+faststart", 0);
  const int written = avformat_write_header(format_, &muxer_options);
  av_dict_free(&muxer_options);
  Check(written, "MP4 header");
}

// format_ is freed before io_; since pb was set by hand, avformat_free_context leaves the
// AVIOContext for FreeContext.
Mp4Writer::~Mp4Writer() {
  sws_freeContext(to_yuv_);
  av_frame_free(&picture_);
  av_packet_free(&packet_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  avformat_free_context(format_);
  FreeContext(io_);
}

void Mp4Writer::Check(int result, const char* what) const {
  if (result < 0) throw tools::ToolError(std::string(what) + ": " + ErrorText(result));
}

void Mp4Writer::SetUpVideo(int width, int height, int fps, int picture_width, int picture_height,
                           int screen_width, int screen_height) {
  // libx264 is tried by name first, then any H.264 encoder this libavcodec has.
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (codec == nullptr) throw tools::ToolError("this libavcodec has no H.264 encoder");
  video_ = avcodec_alloc_context3(codec);
  if (video_ == nullptr) Check(AVERROR(ENOMEM), "H.264 encoder");
  video_->width = width;
  video_->height = height;
  // One tick is one frame, so a frame's pts is simply its frame number, as PutFrames sets it.
  video_->time_base = AVRational{1, fps};
  video_->framerate = AVRational{fps, 1};
  video_->pix_fmt = AV_PIX_FMT_YUV420P;
  // The screen shown at 4:3 whatever its size: 320 x 200 pixels are 5 wide by 6 tall, 4:3 sizes
  // square; so is a canvas, whose picture is 4:3 in whole pixels.
  av_reduce(&video_->sample_aspect_ratio.num, &video_->sample_aspect_ratio.den,
            int64_t{vga::kAspectWidth} * screen_height, int64_t{vga::kAspectHeight} * screen_width,
            1 << 16);
  // The colours as computers show them, converted by the BT.709 matrix to the limited range
  // players expect, and said to be BT.709 throughout: a platform that takes the video in takes
  // that description as it is, where sRGB's own curve may be refused or dropped (the two curves
  // show these colours alike).
  video_->color_primaries = AVCOL_PRI_BT709;
  video_->color_trc = AVCOL_TRC_BT709;
  video_->colorspace = AVCOL_SPC_BT709;
  video_->color_range = AVCOL_RANGE_MPEG;
  // Containers that want the decoder's configuration up front get it in extradata rather than in
  // the stream.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(video_->priv_data, "preset", kPreset, 0);
  av_opt_set(video_->priv_data, "crf", kRateFactor, 0);
  Check(avcodec_open2(video_, codec, nullptr), "H.264 encoder");

  video_stream_ = avformat_new_stream(format_, nullptr);
  if (video_stream_ == nullptr) Check(AVERROR(ENOMEM), "MP4 video");
  // The muxer may pick its own stream time base when the header is written, which is why Encode
  // rescales each packet from the codec's time base.
  video_stream_->time_base = video_->time_base;
  video_stream_->avg_frame_rate = video_->framerate;
  video_stream_->sample_aspect_ratio = video_->sample_aspect_ratio;
  Check(avcodec_parameters_from_context(video_stream_->codecpar, video_), "MP4 video");

  picture_ = av_frame_alloc();
  if (picture_ == nullptr) Check(AVERROR(ENOMEM), "H.264 encoder");
  picture_->format = AV_PIX_FMT_YUV420P;
  picture_->width = width;
  picture_->height = height;
  Check(av_frame_get_buffer(picture_, 0), "H.264 encoder");
  // Enlarged by whole blocks, nearest pixel: no pixel blurs into the next.
  picture_width_ = picture_width;
  picture_height_ = picture_height;
  // Nearest-pixel scaling from the picture size to the video size; when the two sizes are equal,
  // only the colours are converted.
  to_yuv_ = sws_getContext(picture_width, picture_height, AV_PIX_FMT_BGRA, width, height,
                           AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
  if (to_yuv_ == nullptr) throw tools::ToolError("cannot convert pictures to yuv420p");
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  // Source full range, destination limited range, both BT.709; brightness 0, with contrast and
  // saturation at 1 << 16 (1.0 in 16.16 fixed point), leaves the colours unchanged.
  sws_setColorspaceDetails(to_yuv_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
}

void Mp4Writer::SetUpAudio() {
  audio_ = OpenAacEncoder((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0);
  audio_stream_ = avformat_new_stream(format_, nullptr);
  if (audio_stream_ == nullptr) Check(AVERROR(ENOMEM), "MP4 audio");
  audio_stream_->time_base = audio_->time_base;
  Check(avcodec_parameters_from_context(audio_stream_->codecpar, audio_), "MP4 audio");
}

void Mp4Writer::SetPicture(const std::vector<uint32_t>& argb) {
  // The encoder may still hold the last picture: it gets a copy of its own first.
  Check(av_frame_make_writable(picture_), "H.264 encoder");
  const auto* source = reinterpret_cast<const uint8_t*>(argb.data());
  // Four bytes a pixel; a 0xAARRGGBB word lies in little-endian memory as B, G, R, A, which is why
  // the source format is BGRA.
  const int stride = picture_width_ * 4;
  sws_scale(to_yuv_, &source, &stride, 0, picture_height_, picture_->data, picture_->linesize);
}

void Mp4Writer::PutFrames(int64_t first, int64_t end) {
  // The same picture goes out under each pts; when first is not below end, nothing is sent.
  for (int64_t n = first; n < end; ++n) {
    picture_->pts = n;
    Encode(video_, video_stream_, picture_);
  }
}

void Mp4Writer::PutAudio(const std::vector<float>& samples) {
  AVFrame* frame = av_frame_alloc();
  if (frame == nullptr) Check(AVERROR(ENOMEM), "AAC encoder");
  struct Freed {
    AVFrame*& frame;
    ~Freed() { av_frame_free(&frame); }
  } freed{frame};
  // Samples are cut to the encoder's frame size, the last piece shorter: with a frame size of
  // 1024, 2500 samples go as 1024, 1024 and 452, at pts 0, 1024 and 2048, since the audio time
  // base is one sample.
  const auto size = static_cast<size_t>(audio_->frame_size);
  for (size_t at = 0; at < samples.size(); at += size) {
    frame->format = audio_->sample_fmt;
    frame->sample_rate = audio_->sample_rate;
    frame->nb_samples = static_cast<int>(std::min(size, samples.size() - at));
    // The layout and buffer are set afresh on every pass because av_frame_unref at the loop's end
    // clears them.
    Check(av_channel_layout_copy(&frame->ch_layout, &audio_->ch_layout), "AAC encoder");
    Check(av_frame_get_buffer(frame, 0), "AAC encoder");
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(at), frame->nb_samples,
                reinterpret_cast<float*>(frame->data[0]));
    frame->pts = static_cast<int64_t>(at);
    Encode(audio_, audio_stream_, frame);
    av_frame_unref(frame);
  }
}

// EAGAIN means the encoder wants more input, and EOF means a null frame has drained it; both end
// the loop normally, and any other error throws.
void Mp4Writer::Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  Check(avcodec_send_frame(codec, frame), "encoder");
  for (;;) {
    const int result = avcodec_receive_packet(codec, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    Check(result, "encoder");
    av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    Check(av_interleaved_write_frame(format_, packet_), "MP4 output");
  }
}

// The null frames drain each encoder before the trailer; the trailer pass may read the file back,
// and the bytes are moved out, so Close is called once.
std::string Mp4Writer::Close() {
  Encode(video_, video_stream_, nullptr);
  Encode(audio_, audio_stream_, nullptr);
  Check(av_write_trailer(format_), "MP4 output");
  avio_flush(io_);
  // Callback failures show only in io_->error, so it is checked after the flush.
  if (io_->error < 0) Check(io_->error, "MP4 output");
  return std::move(file_.bytes);
}

}  // namespace record
