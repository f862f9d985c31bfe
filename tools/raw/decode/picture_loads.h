// Several pictures in: decoded side by side, as many at once as the machine has cores, each
// within its own budget; the outcome is the same as reading them one after another.
#pragma once

#include <string>
#include <vector>

#include "tools/raw/fit/screen_fit.h"

namespace raw {

// The pictures in the files at paths, fitted to the screen, in the same order; when any cannot be
// read, the ToolError of the first such file in that order.
std::vector<FittedPicture> LoadPictures(const std::vector<std::string>& paths, Fit fit);

}  // namespace raw
