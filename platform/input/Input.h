#pragma once
// The per-frame input state. A backend (SDL on desktop, the headless script runner, tests) feeds raw
// events at any time between frames; once per frame, in the player's input phase, the queued events
// become this frame's state: buttons and keys that went down, went up or are held, the wheel, the
// fingers with their phases, and the text typed.
//
// Screen coordinates are pixels with the origin at the bottom-left corner, y up.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // movement since the previous frame
  TouchPhase phase = TouchPhase::Began;
  // Went down this frame. A finger that went down and up within one frame shows Ended with this set.
  bool began = false;
};

// Key codes: printable keys use their lower-case ASCII value.
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Delete = 127,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  Home = 278,
  End = 279,
  KeypadEnter = 271,
  LeftShift = 304,
  RightShift = 303,
  LeftControl = 306,
  RightControl = 305,
  F1 = 282,
  F2 = 283,
  F3 = 284,
  F4 = 285,
  F5 = 286,
  F6 = 287,
};

class Input {
 public:
  // ---- feeding (backends, scripts, tests) -----------------------------------------------------
  static void FeedMousePosition(Vector2 position);
  // button 0 = left, 1 = right, 2 = middle.
  static void FeedMouseButton(int button, bool down);
  static void FeedMouseWheel(Vector2 delta);
  static void FeedTouchDown(int fingerId, Vector2 position);
  static void FeedTouchMove(int fingerId, Vector2 position);
  static void FeedTouchUp(int fingerId, Vector2 position);
  static void FeedTouchCancel(int fingerId);
  static void FeedKey(KeyCode key, bool down);
  static void FeedText(const std::string& utf8);

  // ---- this frame's state ---------------------------------------------------------------------
  static Vector2 mousePosition();
  static Vector2 mousePositionDelta();  // since the previous frame
  static Vector2 mouseScrollDelta();
  static bool mousePresent();
  static bool GetMouseButton(int button);      // held at the end of the frame's events
  static bool GetMouseButtonDown(int button);  // went down this frame
  static bool GetMouseButtonUp(int button);    // went up this frame

  static int touchCount();
  static const Touch& GetTouch(int index);
  static const std::vector<Touch>& touches();

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKeyDown();
  // Text typed this frame (UTF-8); '\b' for a backspace typed as text is not used: keys report it.
  static const std::string& inputString();

  // When true (the default), the touch layer reports the left mouse button as a simulated finger.
  static inline bool simulateFingerWithMouse = true;

  // ---- frame ------------------------------------------------------------------------------------
  // Turns the queued events into this frame's state. Runs once per frame in the player's input
  // phase; a second call in the same frame does nothing, so any input-phase consumer may call it
  // first to be sure the state is current.
  static void Advance();
  // The frame whose state is current (0 before the first Advance).
  static int64_t frame();
  // Forgets all state and queued events.
  static void Reset();
};

}  // namespace engine
