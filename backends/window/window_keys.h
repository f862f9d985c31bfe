// Keys typed into the window, as the PC's getch delivers them (see backends/keyboard/pc_keys.h).
#pragma once

#include <SDL.h>

#include "machine/back_end.h"

namespace host {

// Appends what a key press gives. A printable character typed without Ctrl or Alt gives nothing
// here: it arrives as text input, where the keyboard layout has decided which character it is.
void AppendWindowKey(const SDL_Keysym& key, pc::KeyBuffer& keys);

// Appends the characters of a text input event (UTF-8), one byte each in the PC's character set.
void AppendWindowText(const char* utf8, pc::KeyBuffer& keys);

// Whether a key press is held with Ctrl or Alt, so the text input it may bring is not a key of
// its own.
bool IsChord(const SDL_Keysym& key);

// Alt+Enter: the window's own key, which toggles full screen and never reaches the buffer.
bool IsFullScreenToggle(const SDL_Keysym& key);

}  // namespace host
