/*
 * Draw is TraceSquare's walk with Point's banded copy from BUF to the screen as its point step.
 */
#include "transition/sweep.h"

void Draw(int16_t Size, int16_t color) { TraceSquare(Size, color, Point); }
