// The program's two globals: the off-screen picture and the band width.
#pragma once

#include <cstdint>

#include "machine/vga.h"

inline constexpr int16_t kDefaultRange = 16;

// The second picture, in the screen's layout; all zero when the run starts.
extern uint8_t BUF[vga::kScreenBytes];

// The band width: how many colour indices each pass adds, less one.
extern int16_t RANGE;
