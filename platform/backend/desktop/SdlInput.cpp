/*
 * Turns SDL events into calls on Input, with positions in the engine's screen pixels counted from
 * the bottom-left corner. Handle sorts events by type, sends mouse and finger positions through
 * ToScreen and translates keys and buttons before feeding them on. Its result tells the caller
 * whether the event was of a kind handled here, even when nothing was fed.
 */
#include "platform/backend/desktop/SdlInput.h"

#include <SDL.h>

#include "platform/input/Input.h"
#include "platform/render/Screen.h"

namespace engine::desktop {

namespace {

KeyCode ToKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_F1: return KeyCode::F1;
    case SDLK_F2: return KeyCode::F2;
    case SDLK_F3: return KeyCode::F3;
    case SDLK_F4: return KeyCode::F4;
    case SDLK_F5: return KeyCode::F5;
    case SDLK_F6: return KeyCode::F6;
    default: break;
  }
  // Printable characters rely on KeyCode sharing their ASCII values, with capitals folded to lower
  // case: 'A' (65) becomes 97. Other keys give None, which Handle drops.
  if (k >= 32 && k < 127) return static_cast<KeyCode>(k >= 'A' && k <= 'Z' ? k - 'A' + 'a' : k);
  return KeyCode::None;
}

// SDL numbers the middle button 2 and the right one 3, while Input gets right as 1 and middle as
// 2. Other buttons give -1 and are not fed.
int ToButton(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

void SdlInput::ToScreen(float wx, float wy, float& sx, float& sy) const {
  // Window points to the engine's screen pixels: the drawable's pixels on high-DPI displays, or
  // the lower resolution the application asked for.
  int w = 1, h = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GetWindowSizeInPixels(window_, &pw, &ph);
  const float tw = Screen::width > 0 ? static_cast<float>(Screen::width) : static_cast<float>(pw);
  const float th = Screen::height > 0 ? static_cast<float>(Screen::height) : static_cast<float>(ph);
  // In an 800 x 600 window with a 1600 x 1200 screen both factors are 2, so point (100, 50)
  // becomes (200, 1100): y is flipped because SDL counts it from the top.
  float kx = w > 0 ? tw / static_cast<float>(w) : 1.0f;
  float ky = h > 0 ? th / static_cast<float>(h) : 1.0f;
  sx = wx * kx;
  sy = th - wy * ky;
}

bool SdlInput::Handle(const SDL_Event& ev) {
  float x = 0, y = 0;
  switch (ev.type) {
    case SDL_MOUSEMOTION:
      // SDL can also report touches as mouse events; the finger cases below already feed them, so
      // passing these on would count a touch twice.
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return true;
      ToScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y), x, y);
      Input::FeedMousePosition({x, y});
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) return true;
      ToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y), x, y);
      Input::FeedMousePosition({x, y});
      int b = ToButton(ev.button.button);
      if (b >= 0) Input::FeedMouseButton(b, ev.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      float dx = ev.wheel.preciseX, dy = ev.wheel.preciseY;
      if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        dx = -dx;
        dy = -dy;
      }
      Input::FeedMouseWheel({dx, dy});
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int w = 1, h = 1;
      SDL_GetWindowSize(window_, &w, &h);
      // Finger coordinates run from 0 to 1 across the window, so they are scaled to window points
      // first.
      ToScreen(ev.tfinger.x * static_cast<float>(w), ev.tfinger.y * static_cast<float>(h), x, y);
      int id = static_cast<int>(ev.tfinger.fingerId & 0x7fffffff);
      if (ev.type == SDL_FINGERDOWN) Input::FeedTouchDown(id, {x, y});
      else if (ev.type == SDL_FINGERMOTION) Input::FeedTouchMove(id, {x, y});
      else Input::FeedTouchUp(id, {x, y});
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is swallowed, so holding a key down does not feed further presses.
      if (ev.key.repeat) return true;
      KeyCode k = ToKey(ev.key.keysym.sym);
      if (k != KeyCode::None) Input::FeedKey(k, ev.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_TEXTINPUT: Input::FeedText(ev.text.text); return true;
    default: return false;
  }
}

}  // namespace engine::desktop
