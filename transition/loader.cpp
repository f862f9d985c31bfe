#include "transition/loader.h"

#include "machine/pc.h"
#include "transition/globals.h"

void SetPal(const char* pal) {
  pc::outportb(vga::kDacWriteIndexPort, 0);
  // The DAC steps to the next entry after every blue by itself.
  for (int k = 0; k < 768; ++k) {
    pc::outportb(vga::kDacDataPort, static_cast<uint8_t>(static_cast<unsigned char>(pal[k]) >> 2));
  }
}

void LoadRaw(const char* FName, uint8_t* BUFFER) {
  pc::FILE* in = pc::fopen(FName, "rb");
  if (in == nullptr) return;
  // Every block lands at the start of the destination, over the one before: the palette is
  // read back from there, so no other buffer is needed, even when the destination is the screen.
  pc::fread(BUFFER, 1, 32, in);
  pc::fread(BUFFER, 1, 768, in);
  SetPal(reinterpret_cast<const char*>(BUFFER));
  pc::fread(BUFFER, 1, vga::kScreenBytes, in);
  pc::fclose(in);
}
