// The emulated VGA adapter: graphics memory, the colour table (DAC) and its ports, and the two
// BIOS video modes the program uses. There is one adapter per process, as on the PC.
#pragma once

#include <array>
#include <cstdint>

namespace vga {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
inline constexpr int kScreenBytes = kWidth * kHeight;  // what mode 13h shows
inline constexpr int kWindowBytes = 65536;             // the memory window at A000:0000

inline constexpr uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr uint16_t kDacDataPort = 0x3C9;

inline constexpr uint8_t kGraphicsMode = 0x13;  // 320 x 200, 256 colours
inline constexpr uint8_t kTextMode = 0x03;      // 80 x 25 colour text

// One colour-table entry, each component 0-63 as the DAC holds it.
struct Rgb6 {
  uint8_t r, g, b;
  bool operator==(const Rgb6&) const = default;
};
using ColourTable = std::array<Rgb6, 256>;

// The graphics memory. Reads return what was last written; the first kScreenBytes are shown.
extern uint8_t memory[kWindowBytes];

// The adapter's default 256-colour table, as mode 13h loads it.
const ColourTable& DefaultColours();

// The colour table in force.
const ColourTable& Colours();

class ScreenSource;
// Memory and the colour table as the screen the machine hands its back ends (machine/screen.h).
ScreenSource& AdapterScreen();

// BIOS set-mode: mode 13h clears the graphics memory to index 0; both modes restore the default
// colour table and reset the DAC's index and component counter.
void SetMode(uint8_t mode);

// A byte written to an I/O port. Only the DAC's write-index and data ports are decoded.
void OutPort(uint16_t port, uint8_t value);

// Power-on state: text mode, memory zero, default colours. For runs that reuse the process.
void Reset();

// 6-bit DAC component to 8 bits, spreading the top bits into the bottom so 63 becomes 255.
constexpr uint8_t Expand6To8(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

}  // namespace vga
