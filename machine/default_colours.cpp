// The VGA's default 256-colour table, built from its structure: the 16 text colours, a ramp of 16
// greys, nine rings of 24 hues (three brightnesses, each at three saturations), and 8 blacks.
#include "machine/vga.h"

namespace vga {
namespace {

constexpr Rgb6 kTextColours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Each ring steps between a low and a high component in four steps: the five levels, low first.
constexpr uint8_t kRingLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

// One ring of 24 hues runs blue, magenta, red, yellow, green, cyan and back towards blue: in each
// sixth one component rises from low or falls from high while the other two hold.
void FillRing(const uint8_t (&level)[5], Rgb6* ring) {
  const uint8_t lo = level[0];
  const uint8_t hi = level[4];
  for (int k = 0; k < 4; ++k) {
    const uint8_t up = level[k];
    const uint8_t down = level[4 - k];
    ring[k] = {up, lo, hi};
    ring[4 + k] = {hi, lo, down};
    ring[8 + k] = {hi, up, lo};
    ring[12 + k] = {down, hi, lo};
    ring[16 + k] = {lo, hi, up};
    ring[20 + k] = {lo, down, hi};
  }
}

ColourTable Build() {
  ColourTable table{};
  for (int i = 0; i < 16; ++i) table[i] = kTextColours[i];
  for (int i = 0; i < 16; ++i) table[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  for (int ring = 0; ring < 9; ++ring) FillRing(kRingLevels[ring], &table[32 + 24 * ring]);
  // Entries 248-255 stay black.
  return table;
}

}  // namespace

const ColourTable& DefaultColours() {
  static const ColourTable table = Build();
  return table;
}

}  // namespace vga
