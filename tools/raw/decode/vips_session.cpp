#include "tools/raw/decode/vips_session.h"

#include <glib.h>
#include <gmodule.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "tools/common/tool_error.h"

namespace raw {
namespace {

// The loaders of the formats that cameras, phones and the web make, each reading from an open
// file. libvips has many more (PDF, SVG, slides, ImageMagick's dozens of formats); those are
// blocked, so a file in such a format is refused rather than handed to a parser nobody asked for.
constexpr const char* kAcceptedLoaders[] = {
    "VipsForeignLoadJpegSource", "VipsForeignLoadPngSource",  "VipsForeignLoadNsgifSource",
    "VipsForeignLoadWebpSource", "VipsForeignLoadTiffSource", "VipsForeignLoadHeifSource",
    "VipsForeignLoadPpmSource",
};

// How many threads libvips may use to compute a picture; the machines this runs on have few
// cores, and a pair decodes its two images side by side.
constexpr int kVipsThreads = 2;

void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// libvips reads HEIC and AVIF through a module of its own. It loads every module it has at
// start-up, ImageMagick's and the PDF reader's included, which costs more than decoding a small
// picture and maps libraries we never call; so it starts without modules, and only the HEIF one
// is loaded, from the folder the library was built for.
void StartWithHeifModuleOnly() {
  const char* home = std::getenv("VIPSHOME");
  const std::string users_home = home ? home : "";
  setenv("VIPSHOME", "/nonexistent", 1);
  const bool failed = VIPS_INIT("bandsweep-raw") != 0;
  if (home) {
    setenv("VIPSHOME", users_home.c_str(), 1);
  } else {
    unsetenv("VIPSHOME");
  }
  if (failed) throw tools::ToolError("cannot start the image library: " + TakeVipsError());
#ifdef BANDSWEEP_VIPS_MODULES
  if (GModule* heif =
          g_module_open(BANDSWEEP_VIPS_MODULES "/vips-heif.so",
                        static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL))) {
    g_module_make_resident(heif);
  }
#endif
}

}  // namespace

const char kAcceptedFormats[] = "JPEG, PNG, GIF, WebP, TIFF, HEIC, AVIF or PNM";

void StartVips() {
  static const bool started = [] {
    // Its warnings (a damaged JPEG's, a TIFF tag it does not know) are no business of the
    // user's; its errors come back through TakeVipsError.
    g_log_set_default_handler(Quiet, nullptr);
    StartWithHeifModuleOnly();
    vips_concurrency_set(kVipsThreads);
    vips_cache_set_max(0);  // each picture is read once; nothing is worth keeping
    vips_operation_block_set("VipsForeignLoad", TRUE);
    for (const char* loader : kAcceptedLoaders) vips_operation_block_set(loader, FALSE);
    return true;
  }();
  (void)started;
}

bool IsAcceptedLoader(const std::string& loader) {
  return std::find(std::begin(kAcceptedLoaders), std::end(kAcceptedLoaders), loader) !=
         std::end(kAcceptedLoaders);
}

std::string TakeVipsError() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace raw
