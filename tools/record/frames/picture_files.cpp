#include "tools/record/frames/picture_files.h"

#include "machine/monitor.h"
#include "tools/common/png_file.h"
#include "tools/common/raw_file.h"
#include "tools/record/crt_painter.h"
#include "tools/record/enlarge.h"

namespace record {
namespace {

tools::Outcome<std::vector<uint8_t>> StateShape(tools::Outcome<std::vector<uint8_t>> png,
                                                const Geometry& geometry, PixelShape shape) {
  if (png.ok() && shape == PixelShape::kStated && geometry.keeps_pixel_shape()) {
    // The screen's pixels are 5 wide by 6 tall on a 4:3 monitor: 6 of them across take the room
    // of 5 down. Viewers that read the chunk show the picture at 4:3.
    tools::StatePixelShape(png.value(), vga::kPixelHeight, vga::kPixelWidth);
  }
  return png;
}

}  // namespace

std::vector<uint8_t> RawBytes(const Frame& frame) {
  return *tools::EncodeRaw(frame.palette, frame.pixels);  // a frame is a whole picture
}

tools::Outcome<std::vector<uint8_t>> PngBytes(const Frame& frame, const Geometry& geometry,
                                              PixelShape shape) {
  if (geometry.on_canvas()) {
    // The canvas's black need not be one of the screen's colours: true colour.
    std::vector<uint32_t> argb;
    Enlarge(frame, geometry, ArgbOf(frame.palette), argb);
    return PngBytes(argb, geometry, shape);
  }
  std::vector<uint8_t> indices;
  Enlarge(frame, geometry, SameIndices(), indices);
  return StateShape(
      tools::EncodeIndexedPng(geometry.width(), geometry.height(), indices, frame.palette),
      geometry, shape);
}

tools::Outcome<std::vector<uint8_t>> PngBytes(const std::vector<uint32_t>& argb,
                                              const Geometry& geometry, PixelShape shape) {
  if (geometry.on_canvas()) {
    std::vector<uint32_t> canvas;
    PlaceOnCanvas(argb, geometry, canvas);
    return tools::EncodeRgbPng(geometry.canvas_width(), geometry.canvas_height(), RgbBytes(canvas));
  }
  return StateShape(tools::EncodeRgbPng(geometry.width(), geometry.height(), RgbBytes(argb)),
                    geometry, shape);
}

tools::Outcome<std::vector<uint8_t>> FinalPngBytes(const Frame& final_screen,
                                                   const Geometry& geometry, look::Look look) {
  if (look == look::Look::kCrt) {
    return PngBytes(CrtPainter(geometry).Paint(final_screen), geometry, PixelShape::kStated);
  }
  return PngBytes(final_screen, geometry, PixelShape::kStated);
}

}  // namespace record
