// bandsweep [WIDTH]: reveals pic2.raw over pic1.raw, band by band, in the current folder.
#include <unistd.h>

#include "app/usage.h"
#include "backends/open_display.h"
#include "backends/terminal/unix_console.h"
#include "machine/machine.h"
#include "machine/messages.h"
#include "posix/folder_files.h"
#include "transition/driver.h"

int main(int argc, char** argv) {
  if (app::AnswerUsageOrVersion(argc, argv)) return 0;
  // The run clears the terminal's screen at its start and at its end: messages written there
  // meanwhile would go unseen, so they come after the last clearing.
  if (isatty(STDERR_FILENO)) pc::HoldMessages();
  host::UnixConsole console;
  const auto display = host::OpenDisplay(console);
  pc::Install(console, *display);
  posix::FolderFiles files;  // the current folder
  pc::UseFiles(files);
  RunProgram(argc, argv);
  pc::ReleaseMessages();
  return 0;
}
