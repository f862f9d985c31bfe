// bandsweep-raw: makes RAW pictures for bandsweep out of ordinary images, and PNGs out of RAW
// pictures. Every failure is one line on stderr and exit status 2.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "tools/raw/command_line.h"
#include "tools/raw/conversions.h"
#include "tools/raw/tool_error.h"

namespace {

constexpr int kFailed = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "bandsweep-raw: %s\n", message.c_str());
  return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const raw::Command command =
        raw::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.task) {
      case raw::Task::kHelp:
        std::fputs(raw::kUsage, stdout);
        break;
      case raw::Task::kPair:
        raw::MakePair(command);
        break;
      case raw::Task::kToRaw:
        raw::MakeRaw(command);
        break;
      case raw::Task::kToPng:
        raw::MakePng(command);
        break;
    }
    return 0;
  } catch (const raw::ToolError& error) {
    return Fail(error.what());
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
}
