// Writes the page's table of what the screen shows of each byte of a RAW picture's palette, from
// tools::ShownByte, so that the page draws a picture's colours widened as the tools and the
// adapter widen them, with no second copy of the rule in JavaScript.
//
//   raw-levels-module OUT.js
#include <string>

#include "tools/common/output_file.h"
#include "tools/common/raw_file.h"
#include "tools/common/tool_error.h"

namespace {

std::string Module() {
  std::string text =
      "// Made at build time by raw-levels-module (tools/common/raw_levels_main.cpp): what the "
      "screen\n// shows of each byte of a RAW picture's palette, the level the adapter keeps "
      "widened again.\nexport const SHOWN_BYTE = Uint8Array.of(";
  for (int byte = 0; byte < 256; ++byte) {
    if (byte > 0) text += byte % 16 == 0 ? ",\n  " : ", ";
    text += std::to_string(tools::ShownByte(static_cast<uint8_t>(byte)));
  }
  text += ");\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::ReportFailures("raw-levels-module", [&] {
    if (argc != 2) throw tools::ToolError("usage: raw-levels-module OUT.js");
    tools::OutputFile out(argv[1]);
    out.Write(Module());
    out.Commit();
    return 0;
  });
}
