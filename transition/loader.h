// The RAW picture file: 32 header bytes, a 768-byte palette of 8-bit red, green and blue, then
// 320 x 200 colour indices.
#pragma once

#include <cstdint>

// Reads the picture file FName into BUFFER (64,000 bytes, the first 768 of which must read back
// what was written) and programs the colour table from its palette. A file that cannot be opened
// changes nothing; a short one loads as far as it goes.
void LoadRaw(const char* FName, uint8_t* BUFFER);

// Sends a 768-byte palette block to the colour table, each component cut to the DAC's 6 bits.
void SetPal(const char* pal);
