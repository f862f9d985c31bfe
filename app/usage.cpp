/*
 * Answers bandsweep --help and bandsweep --version before anything else runs. AnswerUsageOrVersion
 * looks only at a command line of exactly one word. It prints to standard output either the usage
 * text or the program's name and version. Usage builds that text from fixed lines with the speed
 * range spliced in.
 */
#include "app/usage.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "bandsweep_version.h"
#include "settings/speed.h"

namespace app {
namespace {

std::string Usage() {
  // The text starts as a std::string so that each + appends to it, letting kSpeedRangeText join
  // between the literals.
  return std::string(
             "usage: bandsweep [WIDTH]\n"
             "       bandsweep --help | --version\n"
             "\n"
             "Clears the text screen, prints a banner and waits for a key; then, in the 320 x 200\n"
             "graphics mode with 256 colours, shows pic1.raw from the current folder and reveals\n"
             "pic2.raw over it one band of colour indices at a time, each band swept by a square\n"
             "frame shrinking to the centre; then four bells, a key, and back to the text screen.\n"
             "\n"
             "WIDTH      the band width (default 16): 1 makes 256 passes, 256 one; read as the\n"
             "           original read it (12abc is 12, 65552 is 16); below 1 it runs as 16\n"
             "\n"
             "Settings (environment):\n"
             "BANDSWEEP_DISPLAY   auto (default), window, terminal or none\n"
             "BANDSWEEP_SPEED     the pace: a number ") +
         settings::kSpeedRangeText +
         " (default 1, the emulated PC's own), or max\n"
         "BANDSWEEP_TERMINAL  auto (default), blocks or sixel: how the terminal draws\n"
         "BANDSWEEP_LOOK      sharp (default) or crt: how the window draws the screen\n";
}

}  // namespace

bool AnswerUsageOrVersion(int argc, char** argv) {
  // With no word or with extra words, it returns false and leaves the command line to the run.
  if (argc != 2) return false;
  const std::string_view word = argv[1];
  if (word == "--help") {
    std::fputs(Usage().c_str(), stdout);
    return true;
  }
  if (word == "--version") {
    // The version macro joins the literals at compile time, so this is a single string.
    std::fputs("bandsweep " BANDSWEEP_VERSION "\n", stdout);
    return true;
  }
  return false;
}

}  // namespace app
