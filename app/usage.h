// bandsweep --help and bandsweep --version: no band width starts with "--", so these two words,
// alone, can never have been a run.
#pragma once

namespace app {

// Prints the usage or the version to standard output and returns true when the command line asks
// for one; otherwise does nothing and returns false.
bool AnswerUsageOrVersion(int argc, char** argv);

}  // namespace app
