// Kept apart: the window-system header brings X11's macros, which must not meet engine headers.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

namespace engine::desktop {

void* X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return nullptr;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(wm.info.x11.window));
}

}  // namespace engine::desktop
