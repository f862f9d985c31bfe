#include "transition/driver.h"

#include <cstring>

#include "machine/emulated_cost.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "transition/globals.h"
#include "transition/loader.h"
#include "transition/sweep.h"

int16_t RangeFromCommandLine(int16_t argc, char** argv) {
  if (argc != 2) return kDefaultRange;  // no word, or too many: every word is ignored
  // The value wraps to 16 bits. A width below 1 would never finish the passes (0 never moves
  // the band start on), so such a width runs as the default.
  const auto width = static_cast<int16_t>(pc::atol(argv[1]));
  return width >= 1 ? width : kDefaultRange;
}

int PassCount(int16_t range) {
  int passes = 0;
  for (int16_t j = 0; j < 256; j = static_cast<int16_t>(j + range)) ++passes;
  return passes;
}

void TransitionMain(int16_t argc, char** argv) {
  pc::clrscr();
  pc::printf("Brastel'96 == SUXX FOREVER");
  pc::getch();
  RANGE = RangeFromCommandLine(argc, argv);

  LoadRaw("pic2.raw", BUF);
  pc::SetVideoMode(vga::kGraphicsMode);
  LoadRaw("pic1.raw", pc::VGA);

  for (int16_t j = 0; j < 256; j = static_cast<int16_t>(j + RANGE)) {
    pc::PassBegins(j);
    for (int16_t i = 0; i < pc::kSquaresPerPass; ++i) {
      Draw(static_cast<int16_t>(pc::kSquaresPerPass - i), j);
      pc::SquareDone(static_cast<int16_t>(pc::kSquaresPerPass - i));
    }
    pc::PassEnds(j);
  }

  pc::printf("\a\a\a\a");
  pc::getch();
  pc::SetVideoMode(vga::kTextMode);
}

void RunProgram(int argc, char** argv) {
  pc::ResetMachine();
  std::memset(BUF, 0, sizeof BUF);
  RANGE = kDefaultRange;
  // The PC's argument count is a 16-bit int; no real command line comes near its limit.
  TransitionMain(static_cast<int16_t>(argc > 32767 ? 32767 : argc), argv);
}
