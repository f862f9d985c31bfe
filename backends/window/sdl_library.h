// SDL, loaded when a window is first tried rather than when the program starts: a run in the
// terminal or without a display never maps SDL, nor the desktop and audio libraries SDL brings.
//
// Inside namespace pc the pointers below carry the names of SDL's own functions and hide them, so
// the window's code calls SDL as it is written, and a function missing from the list is a link
// error (the program does not link SDL). Include this after <SDL.h> in every file that calls SDL.
#pragma once

#include <SDL.h>

namespace host {

#define BANDSWEEP_SDL_FUNCTIONS(X)  \
  X(SDL_CloseAudioDevice)           \
  X(SDL_ConvertPixels)              \
  X(SDL_CreateRGBSurfaceWithFormat) \
  X(SDL_CreateWindow)               \
  X(SDL_DestroyWindow)              \
  X(SDL_EventState)                 \
  X(SDL_FillRect)                   \
  X(SDL_FreeSurface)                \
  X(SDL_GL_LoadLibrary)             \
  X(SDL_GetCurrentVideoDriver)      \
  X(SDL_GetDisplayBounds)           \
  X(SDL_GetDisplayUsableBounds)     \
  X(SDL_GetQueuedAudioSize)         \
  X(SDL_GetWindowDisplayIndex)      \
  X(SDL_GetWindowFlags)             \
  X(SDL_GetWindowPosition)          \
  X(SDL_GetWindowSize)              \
  X(SDL_GetWindowSurface)           \
  X(SDL_InitSubSystem)              \
  X(SDL_LockSurface)                \
  X(SDL_MapRGB)                     \
  X(SDL_OpenAudioDevice)            \
  X(SDL_PauseAudioDevice)           \
  X(SDL_PollEvent)                  \
  X(SDL_PushEvent)                  \
  X(SDL_QueueAudio)                 \
  X(SDL_QuitSubSystem)              \
  X(SDL_RegisterEvents)             \
  X(SDL_SetHint)                    \
  X(SDL_SetWindowFullscreen)        \
  X(SDL_SetWindowMaximumSize)       \
  X(SDL_SetWindowMinimumSize)       \
  X(SDL_SetWindowPosition)          \
  X(SDL_SetWindowSize)              \
  X(SDL_ShowCursor)                 \
  X(SDL_StartTextInput)             \
  X(SDL_UnlockSurface)              \
  X(SDL_UpdateWindowSurface)        \
  X(SDL_UpdateWindowSurfaceRects)   \
  X(SDL_UpperBlit)                  \
  X(SDL_WaitEvent)

#define BANDSWEEP_SDL_POINTER(name) inline decltype(&::name) name = nullptr;
BANDSWEEP_SDL_FUNCTIONS(BANDSWEEP_SDL_POINTER)
#undef BANDSWEEP_SDL_POINTER

// Loads SDL and finds every function above, once per process; false, and nothing changed, when
// SDL is not installed or lacks one of them. SDL stays loaded to the end of the process.
bool LoadSdl();

// A function of the loaded SDL whose header is not <SDL.h> (SDL_GetWindowWMInfo, from
// <SDL_syswm.h>, which brings the X headers with it), as a pointer of its own type; nullptr before
// LoadSdl or when SDL lacks it.
void* SdlFunction(const char* name);

}  // namespace host
