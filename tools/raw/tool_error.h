// The converter's failures are the tools' one error type.
#pragma once

#include "tools/common/tool_error.h"

namespace raw {

using tools::FileError;
using tools::ToolError;

}  // namespace raw
