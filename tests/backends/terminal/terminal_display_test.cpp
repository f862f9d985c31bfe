// The terminal display on a pseudo-terminal: what the user sees from mode 13h to mode 03h, after
// a resize and after a signal's restore, and the key wait.
#include "backends/terminal/terminal_display.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "backends/terminal/blocks.h"
#include "backends/terminal/terminal_state.h"
#include "machine/vga.h"
#include "tests/backends/terminal/screen_model.h"
#include "tests/support/fakes.h"
#include "tests/support/pty_pair.h"

namespace {

using host::TerminalDisplay;
using testing_support::PipeConsole;
using testing_support::PtyPair;
using testing_support::ScreenModel;

// The 24-bit colour the display is expected to draw for DAC entry 1, which GraphicsModeAllRed sets
// to (63, 0, 0).
constexpr uint32_t kRed = 0xFF0000;

class TerminalDisplayTest : public ::testing::Test {
 protected:
  // The vga adapter state is global, so resetting it on both sides keeps one test's modes, colours
  // and memory out of the next.
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    vga::Reset();
  }
  void TearDown() override { vga::Reset(); }

  TerminalDisplay::Options Unpaced(
      TerminalDisplay::Drawing drawing = TerminalDisplay::Drawing::kBlocks) {
    TerminalDisplay::Options options;
    options.drawing = drawing;
    options.speed = 0;
    return options;
  }

  // The program switches to mode 13h and paints the whole screen in colour 1, red.
  void GraphicsModeAllRed(TerminalDisplay& display) {
    // Sets the write index to 1, writes red, green and blue in turn, and fills video memory with
    // index 1. Only then is the display told of the mode change, so it draws a finished screen.
    vga::SetMode(vga::kGraphicsMode);
    vga::OutPort(vga::kDacWriteIndexPort, 1);
    for (uint8_t v : {63, 0, 0}) vga::OutPort(vga::kDacDataPort, v);
    std::fill(vga::memory, vga::memory + vga::kScreenBytes, 1);
    display.ModeSet(vga::kGraphicsMode, vga::AdapterScreen());
  }

  void TextMode(TerminalDisplay& display) {
    vga::SetMode(vga::kTextMode);
    display.ModeSet(vga::kTextMode, vga::AdapterScreen());
  }

  PtyPair pty_{100, 30};
  ScreenModel screen_{100, 30};
};

TEST_F(TerminalDisplayTest, ShowsTheScreenOnTheAlternateScreenAndLeavesItAsFound) {
  TerminalDisplay display(pty_.slave(), Unpaced());
  // Drain returns what the display wrote so far; the model replays it.
  screen_.Feed(pty_.Drain());
  EXPECT_FALSE(screen_.alternate()) << "nothing changes before mode 13h";

  GraphicsModeAllRed(display);
  screen_.Feed(pty_.Drain());
  EXPECT_TRUE(screen_.alternate());
  EXPECT_FALSE(screen_.cursor_shown());
  // FitCells gives where the picture sits in cells; checking opposite corners shows it was drawn
  // in full.
  const host::CellArea area = host::FitCells(100, 30);
  EXPECT_EQ(screen_.Upper(area.left, area.top), kRed);
  EXPECT_EQ(screen_.Lower(area.left + area.width - 1, area.top + area.rows() - 1), kRed);

  TextMode(display);
  screen_.Feed(pty_.Drain());
  EXPECT_FALSE(screen_.alternate());
  EXPECT_TRUE(screen_.cursor_shown());
  EXPECT_TRUE(screen_.colours_reset());
  EXPECT_EQ(screen_.unknown(), "");
}

TEST_F(TerminalDisplayTest, ARestoreFromASignalHandlerLeavesTheAlternateScreen) {
  TerminalDisplay display(pty_.slave(), Unpaced());
  GraphicsModeAllRed(display);
  screen_.Feed(pty_.Drain());
  ASSERT_TRUE(screen_.alternate());
  // What a handler for SIGTERM, SIGHUP or SIGINT does before the process dies.
  host::TerminalRestore();
  screen_.Feed(pty_.Drain());
  EXPECT_FALSE(screen_.alternate());
  EXPECT_TRUE(screen_.cursor_shown());
  EXPECT_TRUE(screen_.colours_reset());
}

TEST_F(TerminalDisplayTest, AResizeIsDrawnAtTheNewSizeBeforeTheWaitEnds) {
  PipeConsole console;
  TerminalDisplay display(pty_.slave(), Unpaced());
  GraphicsModeAllRed(display);
  pty_.Drain();

  // The pty's size changes first, so the display reads the new size when it handles the signal.
  pty_.Resize(60, 40);
  std::raise(SIGWINCH);  // the kernel sends it to the terminal's foreground job, not to us
  console.Type("k");
  pc::KeyBuffer keys;
  // WaitKeys must handle the resize and redraw before returning the typed key.
  ASSERT_TRUE(display.WaitKeys(console, keys, vga::AdapterScreen()));
  EXPECT_EQ(std::string(keys.begin(), keys.end()), "k");

  ScreenModel resized(60, 40);  // the terminal kept nothing across the resize
  resized.Feed(pty_.Drain());
  const host::CellArea area = host::FitCells(60, 40);
  EXPECT_EQ(resized.Upper(area.left, area.top), kRed);
  EXPECT_EQ(resized.Lower(area.left + area.width - 1, area.top + area.rows() - 2), kRed);
  EXPECT_EQ(resized.Upper(0, 0), 0u) << "black around the picture";
  // Back to text mode so the display restores the terminal before the test ends.
  TextMode(display);
}

// early_keys stands for keys read while the terminal was asked. They come out alone on the first
// WaitKeys, and the console's "c" only on the next.
TEST_F(TerminalDisplayTest, KeysTypedWhileTheTerminalWasAskedComeFirst) {
  PipeConsole console;
  auto options = Unpaced();
  options.early_keys = "ab";
  TerminalDisplay display(pty_.slave(), options);
  console.Type("c");
  pc::KeyBuffer keys;
  ASSERT_TRUE(display.WaitKeys(console, keys, vga::AdapterScreen()));
  EXPECT_EQ(std::string(keys.begin(), keys.end()), "ab");
  keys.clear();
  ASSERT_TRUE(display.WaitKeys(console, keys, vga::AdapterScreen()));
  EXPECT_EQ(std::string(keys.begin(), keys.end()), "c");
}

// Sixel drawing must produce exactly one DCS image, and leaving graphics mode must still restore
// the main screen, cursor and colours.
TEST_F(TerminalDisplayTest, SixelDrawingSendsAnImageAndEndsIt) {
  TerminalDisplay display(pty_.slave(), Unpaced(TerminalDisplay::Drawing::kSixel));
  GraphicsModeAllRed(display);
  TextMode(display);
  screen_.Feed(pty_.Drain());
  ASSERT_EQ(screen_.images().size(), 1u);
  EXPECT_FALSE(screen_.alternate());
  EXPECT_TRUE(screen_.cursor_shown());
  EXPECT_EQ(screen_.unknown(), "");
}

}  // namespace
