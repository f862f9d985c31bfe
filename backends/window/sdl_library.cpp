/*
 * Opens SDL 2 at run time and fills the header's function pointers from it. LoadSdl runs Load once
 * per process and keeps its answer, and SdlFunction finds further names only after a successful
 * load.
 */
#include "backends/window/sdl_library.h"

#include <dlfcn.h>

namespace host {
namespace {

// SDL 2's library name at run time, the same on every release of SDL 2.
constexpr char kSdlLibrary[] = "libSDL2-2.0.so.0";

void* library = nullptr;

bool Load() {
  library = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  bool found = true;
// Every name is checked before any pointer is set, so an SDL lacking one leaves all pointers null.
#define BANDSWEEP_SDL_FIND(name) found = found && dlsym(library, #name) != nullptr;
  BANDSWEEP_SDL_FUNCTIONS(BANDSWEEP_SDL_FIND)
#undef BANDSWEEP_SDL_FIND
  if (!found) {
    dlclose(library);
    library = nullptr;
    return false;
  }
#define BANDSWEEP_SDL_SET(name) name = reinterpret_cast<decltype(name)>(dlsym(library, #name));
  BANDSWEEP_SDL_FUNCTIONS(BANDSWEEP_SDL_SET)
#undef BANDSWEEP_SDL_SET
  return true;
}

}  // namespace

bool LoadSdl() {
  static const bool loaded = Load();
  return loaded;
}

void* SdlFunction(const char* name) { return library != nullptr ? dlsym(library, name) : nullptr; }

}  // namespace host
