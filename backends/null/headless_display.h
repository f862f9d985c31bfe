// The display with nothing behind it: the run goes through every phase, showing nothing and never
// waiting for a screen.
#pragma once

#include "machine/back_end.h"

namespace pc {

class HeadlessDisplay final : public Display {};

}  // namespace pc
