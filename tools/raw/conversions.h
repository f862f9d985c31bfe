// The converter's jobs, each from files to files.
#pragma once

#include "tools/raw/command_line.h"

namespace raw {

// FIRST and SECOND to OUT/pic1.raw and OUT/pic2.raw, with one palette.
void MakePair(const Command& command);

// Two images or more to OUT/01.raw, OUT/02.raw, ..., with one palette, all or none.
void MakeSet(const Command& command);

// An image to a RAW picture with a palette of its own.
void MakeRaw(const Command& command);

// A RAW picture to a PNG.
void MakePng(const Command& command);

}  // namespace raw
