// What the page does for the program: the functions the module imports from the page's script.
// next_frame and wait_keys block the program: the page lets its stack unwind and resumes it later.
#pragma once

#include <cstddef>
#include <cstdint>

#define BANDSWEEP_PAGE_IMPORT(name) __attribute__((import_module("page"), import_name(#name)))

extern "C" {

// The text screen: cleared, or bytes written to it (standard output).
BANDSWEEP_PAGE_IMPORT(text_clear) void page_text_clear();
BANDSWEEP_PAGE_IMPORT(text_write) void page_text_write(const char* bytes, size_t length);

// The graphics screen comes (mode 13h) or goes.
BANDSWEEP_PAGE_IMPORT(show_graphics) void page_show_graphics(int on);

// Returns at the page's next animation frame, with the screen as it stands drawn on it: 1 when the
// page was hidden meanwhile (the run was held up), else 0.
BANDSWEEP_PAGE_IMPORT(next_frame) int page_next_frame();

// Returns once keys were typed into the page (they are in the display's buffer by then).
BANDSWEEP_PAGE_IMPORT(wait_keys) void page_wait_keys();

// Rings count bells.
BANDSWEEP_PAGE_IMPORT(bells) void page_bells(int count);

// Where the run stands, for the page and its tests (see RunState).
BANDSWEEP_PAGE_IMPORT(run_state) void page_run_state(int state);

// A pass of the sweep begins or has ended (for the page's tests: the screen can be read then).
BANDSWEEP_PAGE_IMPORT(pass) void page_pass(int ended, int band_start);

// A recording run's frame, shown from time_ns on (whole nanoseconds since the first frame, as the
// recorder times it; see PageSink): 64,000 colour indices and the palette (256 x red, green,
// blue, widened to 8 bits as the recorder widens it).
BANDSWEEP_PAGE_IMPORT(recorded_frame)
void page_recorded_frame(double time_ns, const uint8_t* pixels, const uint8_t* palette);

// An earlier run of a joined recording rang count bells as its final screen appeared at time_ns
// (as the recorder times it, the first hold included): the page's MP4 rings them there, as the
// native MP4 does. The last run's bells ring as a single run's, with the final screen.
BANDSWEEP_PAGE_IMPORT(recorded_bells) void page_recorded_bells(int count, double time_ns);

}  // extern "C"

#undef BANDSWEEP_PAGE_IMPORT

namespace host {

// The phases the page tells apart; the numbers are the page's.
enum class RunState : int { kBanner = 0, kRunning = 1, kFinalWait = 2, kEnded = 3 };

}  // namespace host
