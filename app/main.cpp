// bandsweep [WIDTH]: reveals pic2.raw over pic1.raw, band by band, in the current folder.
#include "backends/open_display.h"
#include "backends/terminal/terminal_console.h"
#include "transition/driver.h"

int main(int argc, char** argv) {
  pc::TerminalConsole console;
  const auto display = pc::OpenDisplay(console);
  pc::Install(console, *display);
  RunProgram(argc, argv);
  return 0;
}
