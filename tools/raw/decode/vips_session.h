// The image library, started once for the whole run and kept quiet: its complaints reach the user
// only as the one-line errors the converter makes of them.
#pragma once

#include <string>

namespace raw {

// Starts libvips on first use; later calls return at once. Only the loaders of the formats the
// converter accepts may run.
void StartVips();

// Whether libvips may read pictures with this loader (a libvips class name, such as
// "VipsForeignLoadJpegSource").
bool IsAcceptedLoader(const std::string& loader);

// The formats those loaders read, for messages and the help text.
extern const char kAcceptedFormats[];

// libvips' last error, on one line, and cleared.
std::string TakeVipsError();

}  // namespace raw
