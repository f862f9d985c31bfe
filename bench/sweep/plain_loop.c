/* The yardstick of bench/sweep/compare: the whole run written as a plain C loop, with nothing
 * behind the screen but an array. It prints the banner, waits for a key, reads the two pictures,
 * sweeps every band of the width given on the command line (16 by default) with square outlines
 * shrinking to the centre, testing each point's bounds and band and copying it, then prints the
 * bells and waits for a key. The script builds it with the system's C compiler at -O2. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

/* Not static: a write-only static array could be optimised away, and the program writes a screen
 * whose contents count. */
uint8_t screen[64000];
uint8_t picture[64000];
uint8_t palette[256][3];
int16_t range = 16;

static void load(const char *name, uint8_t *pixels) {
  FILE *in = fopen(name, "rb");
  if (!in) return;
  uint8_t header[32];
  size_t got = fread(header, 1, sizeof header, in);
  got += fread(palette, 1, sizeof palette, in);
  for (int k = 0; k < 768; ++k) palette[k / 3][k % 3] >>= 2; /* the adapter keeps 6 bits */
  got += fread(pixels, 1, 64000, in);
  (void)got; /* a short file loads as far as it goes */
  fclose(in);
}

static void point(int32_t x, int32_t y, uint16_t band_start) {
  if (x < 0 || x > 319 || y < 0 || y > 199) return;
  int32_t offset = y * 320 + x;
  uint16_t index = picture[offset];
  if (index < band_start || (uint16_t)(band_start + (uint16_t)range) < index) return;
  screen[offset] = picture[offset];
}

static void draw(int16_t size, int16_t band_start) {
  int32_t x = 160 - size / 2, y = 100 - size / 2;
  for (int32_t i = 0; i < size; ++i) point(x + i, y, (uint16_t)band_start);
  for (int32_t i = 0; i < size; ++i) point(x + size, y + i, (uint16_t)band_start);
  for (int32_t i = 0; i < size; ++i) point(x + size - i, y + size, (uint16_t)band_start);
  for (int32_t i = 0; i < size; ++i) point(x, y + size - i, (uint16_t)band_start);
}

int main(int argc, char **argv) {
  fputs("Brastel'96 == SUXX FOREVER", stdout);
  fflush(stdout);
  getchar();
  if (argc == 2) {
    int16_t width = (int16_t)atol(argv[1]);
    if (width >= 1) range = width;
  }
  load("pic2.raw", picture);
  load("pic1.raw", screen);
  for (int16_t start = 0; start < 256; start = (int16_t)(start + range))
    for (int16_t size = 320; size >= 1; --size) draw(size, start);
  fputs("\a\a\a\a", stdout);
  fflush(stdout);
  getchar();
  return 0;
}
