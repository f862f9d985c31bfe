// bandsweep [WIDTH]: reveals pic2.raw over pic1.raw, band by band, in the current folder.
#include "backends/open_display.h"
#include "backends/terminal/console.h"
#include "machine/machine.h"
#include "transition/driver.h"

int main(int argc, char** argv) {
  host::TerminalConsole console;
  const auto display = host::OpenDisplay(console);
  pc::Install(console, *display);
  RunProgram(argc, argv);
  return 0;
}
