#include "interaction/MobileInput.h"

#include "platform/input/Gestures.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"

namespace Kit::StandardInput {

using engine::Gestures::PressedFingers;

float MobileInput::GetPinch() {
  auto fingers = PressedFingers();
  if (fingers.size() == 2) {
    zooming = true;
    return engine::Gestures::PinchRatio(fingers, 1) - 1;
  }
  // The wheel: only with no touches at all, and only while the pointer is over the 3D view, so
  // scrolling a panel never zooms the camera.
  if (engine::Input::touchCount() == 0 && engine::Input::mouseScrollDelta().y != 0 && (!ValidTouch || ValidTouch())) {
    return engine::Gestures::PinchRatio({}, 1) - 1;
  }
  return 0;
}

float MobileInput::GetTwist() const {
  auto fingers = PressedFingers();
  return fingers.size() == 2 ? engine::Gestures::TwistDegrees(fingers) : 0.0f;
}

engine::Vector2 MobileInput::GetTranslate() const {
  auto fingers = PressedFingers();
  return fingers.size() == 2 ? engine::Gestures::ScreenDelta(fingers) : engine::Vector2{};
}

void MobileInput::LateUpdate() {
  const float width = static_cast<float>(engine::Screen::width);
  const float height = static_cast<float>(engine::Screen::height);
  auto fingers = PressedFingers();
  float a = 0, b = 0;
  if (fingers.size() == 1 && !zooming) {
    const engine::Finger& finger = fingers.front();
    if (finger.down) validInput = ValidTouch ? ValidTouch() : true;
    if (validInput) {
      const engine::Vector2 p = finger.screenPosition;
      if (moving) {
        a = (oldXPos - p.x) / width;
        b = (oldYPos - p.y) / height;
      }
      oldXPos = p.x;
      oldYPos = p.y;
      moving = true;
    }
  }
  float pinch = validInput ? GetPinch() * pinchSensitivity : 0.0f;
  // A minimised window has no size: nothing moves rather than infinities reaching the camera.
  if (width <= 0 || height <= 0) a = b = pinch = 0;

  if (fingers.empty()) {
    zooming = false;
    moving = false;
    validInput = true;
  } else if (!validInput) {
    a = b = pinch = 0;
  }
  if (!onInput_.Empty()) onInput_.Invoke(-a * xSensitivity, -b * ySensitivity, pinch);
}

}  // namespace Kit::StandardInput
