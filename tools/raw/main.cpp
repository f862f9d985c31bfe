// bandsweep-raw: makes RAW pictures for bandsweep out of ordinary images, and PNGs out of RAW
// pictures. Every failure is one line on stderr and exit status 2.
#include <cstdio>
#include <string>
#include <vector>

#include "bandsweep_version.h"
#include "tools/common/tool_error.h"
#include "tools/raw/command_line.h"
#include "tools/raw/conversions.h"

int main(int argc, char** argv) {
  return tools::ReportFailures("bandsweep-raw", [&] {
    const raw::Command command =
        raw::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.task) {
      case raw::Task::kHelp:
        std::fputs(raw::Usage().c_str(), stdout);
        break;
      case raw::Task::kVersion:
        std::fputs("bandsweep-raw " BANDSWEEP_VERSION "\n", stdout);
        break;
      case raw::Task::kPair:
        raw::MakePair(command);
        break;
      case raw::Task::kSet:
        raw::MakeSet(command);
        break;
      case raw::Task::kToRaw:
        raw::MakeRaw(command);
        break;
      case raw::Task::kToPng:
        raw::MakePng(command);
        break;
    }
    return 0;
  });
}
