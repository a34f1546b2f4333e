/*
 * Turns the pointer position into movement since the previous call and raises it with the wheel
 * value, even when nothing moved.
 */
#include "interaction/PCInput.h"

#include "platform/input/Input.h"
#include "platform/render/Screen.h"

void PCInput::HandleInput() {
  const engine::Vector2 m = engine::Input::mousePosition();
  const float s = engine::Input::mouseScrollDelta().y;
  const float width = static_cast<float>(engine::Screen::width);
  const float height = static_cast<float>(engine::Screen::height);
  // A display that reports no density counts as an ordinary 96 dpi one.
  const float dpi = engine::Screen::dpi > 0 ? engine::Screen::dpi : 96.0f;
  float x = 0, y = 0;
  if (width > 0 && height > 0) {
    x = (m.x - oldX) / (dpi * width);
    y = (m.y - oldY) / (dpi * height);
  }
  // Stored even when the screen has no size, so a later delta leaves out the skipped movement.
  oldX = m.x;
  oldY = m.y;
  if (!onInput_.Empty()) onInput_.Invoke(x, y, s);
}
