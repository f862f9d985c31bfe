// bandsweep-record: runs the program on a display that records the graphics screen as an
// animated GIF, a PNG of the final screen, or a folder of frames.
#include "tools/record/record_main.h"

int main(int argc, char** argv) { return record::RecordMain(argc, argv); }
