#pragma once
// Translates SDL's window events into the engine's input feed: the mouse (position, buttons,
// wheel), touch fingers, keys and typed text. Positions are turned into the engine's screen pixels
// (drawable pixels, origin at the bottom-left corner).
union SDL_Event;
struct SDL_Window;

namespace engine::desktop {

class SdlInput {
 public:
  explicit SdlInput(SDL_Window* window) : window_(window) {}
  // Feeds one event; true when it was an input event.
  bool Handle(const SDL_Event& event);

 private:
  // Window coordinates (points, top-left origin) to screen pixels (bottom-left origin).
  void ToScreen(float wx, float wy, float& sx, float& sy) const;
  SDL_Window* window_;
};

}  // namespace engine::desktop
