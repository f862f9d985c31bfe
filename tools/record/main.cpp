// bandsweep-record: runs the program on a display that records the graphics screen as an
// animated GIF, a PNG of the final screen, or a folder of frames.
#include "tools/record/record_main.h"

int main(int argc, char** argv) { return record::RecordMain(argc, argv); }

// For the leak checker of sanitizer builds: x264's threads now and then leave a frame of their own
// unfreed when the encoder closes, though every frame is flushed and the encoder freed first; the
// leak is the library's, and a run ends there anyway.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx264.so\n"; }
