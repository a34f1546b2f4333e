#pragma once
// The touch-gesture layer over the input state: fingers (touches, or the mouse as a simulated
// finger), and the usual two-finger measures: pinch ratio, twist and mean movement.
#include <vector>

#include "platform/math/Math.h"

namespace engine {

struct Finger {
  int index = 0;  // the touch's finger id; -1 for the finger simulated by the mouse
  Vector2 screenPosition;
  Vector2 lastScreenPosition;   // position in the previous frame (the same as now when it just went down)
  Vector2 startScreenPosition;  // where it went down
  bool set = false;             // pressed at the end of this frame
  bool lastSet = false;         // pressed at the end of the previous frame
  bool down = false;            // went down this frame
  bool up = false;              // went up this frame
  float age = 0;                // seconds since it went down (unscaled)

  Vector2 screenDelta() const { return screenPosition - lastScreenPosition; }
};

namespace Gestures {
// The fingers of this frame: every touch, or, with no touches and Input::simulateFingerWithMouse,
// the left mouse button while it is held or went down or up this frame. Fingers that went up this
// frame are included (with `up` set) so a press and release within one frame is seen.
const std::vector<Finger>& Fingers();
// Only the fingers that are pressed now (set).
std::vector<Finger> PressedFingers();

// Mean of the fingers' positions (now / in the previous frame).
Vector2 ScreenCenter(const std::vector<Finger>& fingers);
Vector2 LastScreenCenter(const std::vector<Finger>& fingers);
// Mean movement of the fingers this frame, in pixels.
Vector2 ScreenDelta(const std::vector<Finger>& fingers);
// Ratio of the fingers' previous spread to their current spread (below 1 while they move apart);
// 1 with fewer than two fingers. The mouse wheel scales it too: each step up multiplies it by
// (1 - 0.1 x wheelSensitivity), each step down by (1 + 0.1 x wheelSensitivity).
float PinchRatio(const std::vector<Finger>& fingers, float wheelSensitivity = 0);
// Rotation of the fingers around their centre this frame, in degrees (counter-clockwise positive);
// 0 with fewer than two fingers.
float TwistDegrees(const std::vector<Finger>& fingers);
}  // namespace Gestures

}  // namespace engine
