// bandsweep-record as a function: returns the exit status (0, or 2 with one line on stderr).
#pragma once

namespace record {

int RecordMain(int argc, char** argv);

}  // namespace record
