/*
 * Storage for both globals; RunProgram zeroes BUF and resets RANGE before each run.
 */
#include "transition/globals.h"

uint8_t BUF[vga::kScreenBytes];
int16_t RANGE = kDefaultRange;
