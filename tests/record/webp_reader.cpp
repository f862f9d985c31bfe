/*
 * Reads an animated WebP twice over the same bytes held in memory. First the demuxer records each
 * frame's stored rectangle and whether its bitstream is lossless. Then the animation decoder fills
 * in each screen's times and the whole composited canvas as RGB. The two passes are matched by
 * position, and decoding stops at the shorter count, so any screen past the decoded ones keeps
 * zero times and no pixels.
 */
#include "tests/record/webp_reader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace record_test {

WebpMovie ReadWebp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // A path that could not be opened leaves failbit set without eofbit, so it throws here.
  if (!in && !in.eof()) throw std::runtime_error("cannot read " + path);
  // data only points into bytes, which must outlive both the demuxer and the decoder below.
  WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};

  WebpMovie movie;
  WebPDemuxer* demux = WebPDemux(&data);
  if (demux == nullptr) throw std::runtime_error(path + ": not a WebP");
  WebPIterator frame;
  // The demuxer numbers frames from 1.
  if (WebPDemuxGetFrame(demux, 1, &frame)) {
    do {
      movie.screens.push_back(
          {0, 0, frame.x_offset, frame.y_offset, frame.width, frame.height, {}});
      WebPBitstreamFeatures features;
      // In libwebp's bitstream features, format 2 is lossless; a frame that fails to parse also
      // clears the flag.
      if (WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) != VP8_STATUS_OK ||
          features.format != 2) {
        movie.lossless_only = false;
      }
    } while (WebPDemuxNextFrame(&frame));
    WebPDemuxReleaseIterator(&frame);
  }
  WebPDemuxDelete(demux);

  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  // RGBA gives 4 bytes a pixel; the copy below drops the alpha byte.
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) throw std::runtime_error(path + ": not an animated WebP");
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  movie.width = static_cast<int>(info.canvas_width);
  movie.height = static_cast<int>(info.canvas_height);
  movie.loop = static_cast<int>(info.loop_count);
  int start = 0;
  for (size_t n = 0; WebPAnimDecoderHasMoreFrames(decoder) && n < movie.screens.size(); ++n) {
    uint8_t* rgba = nullptr;
    int end = 0;
    if (!WebPAnimDecoderGetNext(decoder, &rgba, &end)) break;
    WebpScreen& screen = movie.screens[n];
    screen.start_ms = start;
    // end is the time the frame ends, and the next screen starts there: ends at 500 and 514 give
    // screens 0 to 500 and 500 to 514.
    screen.end_ms = start = end;
    const size_t pixels = static_cast<size_t>(movie.width) * static_cast<size_t>(movie.height);
    screen.rgb.reserve(pixels * 3);
    for (size_t p = 0; p < pixels; ++p)
      screen.rgb.insert(screen.rgb.end(), &rgba[4 * p], &rgba[4 * p + 3]);
  }
  WebPAnimDecoderDelete(decoder);
  return movie;
}

}  // namespace record_test
