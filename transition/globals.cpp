#include "transition/globals.h"

uint8_t BUF[kScreenBytes];
int16_t RANGE = kDefaultRange;
