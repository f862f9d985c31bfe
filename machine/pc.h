// The PC as the program's own code sees it: console services, the BIOS video service, the VGA's
// ports and memory, and file services. Everything behind these calls is the platform layer's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/vga.h"

namespace pc {

// --- Console services ---

// Clears the text screen and puts the cursor in its top-left corner.
void clrscr();

// Writes text to standard output byte for byte. The program never uses conversions.
void printf(const char* text);

// Waits for one key and consumes it, without echo. At the end of the input it returns at once.
int getch();

// The leading decimal number of a word, after white space and one optional sign. Never fails: any
// number of digits is read, the value wrapping modulo 2^32 as the PC's 32-bit long does.
int32_t atol(const char* word);

// --- Video BIOS and VGA ---

// BIOS set-mode (INT 10h, AH = 00h).
void SetVideoMode(uint8_t mode);

// A byte to an I/O port.
void outportb(uint16_t port, uint8_t value);

// The graphics memory at A000:0000.
inline uint8_t* const VGA = vga::memory;

// --- File services ---

struct FILE;

// Opens a file for reading. Only "rb" is supported: bytes come exactly as stored.
FILE* fopen(const char* name, const char* mode);

// Reads up to size * count bytes in order into dst; returns the number of whole items read.
size_t fread(void* dst, size_t size, size_t count, FILE* file);

int fclose(FILE* file);

// --- The emulated machine's progress ---
//
// On the PC every write showed at once and the sweep took as long as the processor needed. Here
// the display shows what it is given, so the sweep says where it stands; the platform turns that
// into emulated time, and the display paces and presents the screen from it.

void PassBegins(int16_t band_start);
void SquareDone(int16_t size);
void PassEnds(int16_t band_start);

}  // namespace pc
