/*
 * Loads one ordinary picture. LoadPicture starts libvips, opens the file within its size limits
 * and opens a Budget on this thread. Load sniffs the loader from the descriptor and refuses any
 * loader that is not accepted. For a JPEG it counts the scans before decoding. It then opens the
 * picture for sequential access, checks the header and watches the image. A JPEG is reopened with
 * a shrink. The picture is brought to sRGB and fitted. A libvips failure becomes a FileError, or a
 * SharedLoadError when another budget was open and processor time was not what ran out.
 */
#include "tools/raw/decode/image_loader.h"

#include <vips/vips8>

#include "tools/common/tool_error.h"
#include "tools/raw/decode/image_file.h"
#include "tools/raw/decode/vips_session.h"
#include "tools/raw/decode/work_budget.h"
#include "tools/raw/fit/vips_fit.h"

namespace raw {
namespace {

using vips::VImage;
using vips::VSource;

bool TurnsSideways(const VImage& picture) {
  // Orientation values of 5 and above swap width and height. A picture without the tag counts as
  // upright.
  return picture.get_typeof(VIPS_META_ORIENTATION) != 0 &&
         picture.get_int(VIPS_META_ORIENTATION) >= 5;
}

VImage Open(const VSource& source, int shrink) {
  vips::VOption* options = VImage::option()
                               ->set("access", VIPS_ACCESS_SEQUENTIAL)
                               ->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
  // A shrink of 1 is not passed at all, so the loader decodes at full size.
  if (shrink > 1) options->set("shrink", shrink);
  return VImage::new_from_source(source, "", options);
}

// The picture's colours in sRGB, through the colour profile it carries. A profile the colour
// engine cannot use is ignored, as viewers ignore it.
VImage InSrgb(const VImage& picture) {
  if (picture.get_typeof(VIPS_META_ICC_NAME) == 0) return picture;
  try {
    // The profile embedded in the picture is applied, at a depth of 16 bits.
    return picture.icc_transform("srgb", VImage::option()->set("embedded", true)->set("depth", 16));
  } catch (const vips::VError&) {
    // Clears the message libvips left, so a later error does not carry it.
    TakeVipsError();
    return picture;
  }
}

FittedPicture Load(const std::string& path, const ImageFile& file, Fit fit) {
  const VSource source = VSource::new_from_descriptor(file.descriptor());
  const char* found = vips_foreign_find_load_source(source.get_source());
  const std::string loader = found ? found : "";
  if (loader.empty() || !IsAcceptedLoader(loader)) {
    // Clears whatever the failed sniffing left in libvips' error buffer.
    TakeVipsError();
    throw tools::FileError(
        path, std::string("not an image of a kind bandsweep-raw reads (") + kAcceptedFormats + ")");
  }
  const bool jpeg = loader == "VipsForeignLoadJpegSource";
  // The scans are counted straight from the file, before any decoding starts.
  if (jpeg) CheckJpegScans(path, file.descriptor());
  // The first open reads the header dimensions that CheckHeader and the shrink need.
  VImage picture = Open(source, 1);
  CheckHeader(path, picture);
  Watch(picture);
  if (jpeg) {
    const bool sideways = TurnsSideways(picture);
    // The shrink is worked out from the upright size. For example, a 4000 x 3000 file with
    // orientation 6 passes 3000 and 4000.
    const int shrink = JpegShrinkFor(sideways ? picture.height() : picture.width(),
                                     sideways ? picture.width() : picture.height(), fit);
    if (shrink > 1) {
      picture = Open(source, shrink);
      // The reopened image is a new one, so it must be watched too, or the budget could not stop
      // it.
      Watch(picture);
    }
  }
  return FitToScreen(InSrgb(picture), fit);
}

}  // namespace

FittedPicture LoadPicture(const std::string& path, Fit fit) {
  StartVips();
  const ImageFile file = OpenImageFile(path);
  // The budget stays open until the error below has been built, so Spent and Shared still describe
  // this load.
  const Budget budget;
  try {
    return Load(path, file, fit);
  } catch (const vips::VError&) {
    const std::string reason = TakeVipsError();
    const std::string spent = budget.Spent();
    // A spent budget comes first in the message, then libvips' reason if it gave one.
    tools::ToolError error =
        !spent.empty()   ? tools::FileError(path, "too costly to decode (" + spent + ")")
        : reason.empty() ? tools::FileError(path, "damaged or unsupported image")
                         : tools::FileError(path, "damaged or unsupported image (" + reason + ")");
    // Beside another picture, the memory that stopped this one or the message libvips left may
    // have been the other's.
    if (budget.Shared() && !budget.SpentTime()) throw SharedLoadError(error.what());
    throw error;
  }
}

}  // namespace raw
