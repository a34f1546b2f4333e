/*
 * Collects raw input events in a queue and turns them, once per frame, into the state that the
 * getters return. The Feed calls only append; Advance ends the previous frame's one-frame marks,
 * applies the queue in order, works out how far the touches moved, and lastly builds the fingers
 * from the finished touches and buttons. Everything lives in one State object behind S() without a
 * lock, so feeding, advancing and reading belong on one thread. Player drives Advance and Reset
 * through hooks that are added once.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "platform/core/Player.h"
#include "platform/core/Time.h"
#include "platform/input/Gestures.h"

namespace engine {

namespace {

enum class EvKind { MouseMove, MouseButton, Wheel, TouchDown, TouchMove, TouchUp, TouchCancel, Key, Text };

// One queued event; the kind decides which fields matter. Touch events are told apart by kind
// alone, and their down flag is not read.
struct Ev {
  EvKind kind;
  int id = 0;  // button, finger or key
  bool down = false;
  Vector2 v;
  std::string text;
};

constexpr int kButtons = 3;

// held lasts from frame to frame, while each Advance clears the other two. A click within one
// frame leaves wentDown and wentUp set and held false.
struct Button {
  bool held = false, wentDown = false, wentUp = false;
};

struct MouseFingerState {
  bool active = false;
  Vector2 start;
  float age = 0;
};

struct State {
  std::vector<Ev> queue;
  int64_t frame = 0;
  Vector2 mouse, mouseLast, mouseQueued;
  bool mousePresent = false;
  Vector2 wheel;
  std::array<Button, kButtons> buttons{};
  std::vector<Touch> touches;
  // touchStart and touchAge are keyed by finger id; their entries come and go together with those
  // in touches.
  std::map<int, Vector2> touchStart;
  std::map<int, float> touchAge;
  std::set<int> keysHeld, keysDown, keysUp;
  std::string text;
  std::vector<Finger> fingers;
  MouseFingerState mouseFinger;
  bool installed = false;
};

// Built on first use, so the static installer below can rely on it while static objects are still
// being constructed.
State& S() {
  static State s;
  return s;
}

// The result points into the touches vector and is good only until a touch is added or erased.
Touch* FindTouch(int id) {
  for (auto& t : S().touches)
    if (t.fingerId == id) return &t;
  return nullptr;
}

// Rebuilds the finger list from scratch. Touches win over the mouse: while one is listed, even one
// that ended this frame, no mouse finger is reported.
void BuildFingers() {
  auto& s = S();
  s.fingers.clear();
  float dt = Time::unscaledDeltaTime;
  if (!s.touches.empty()) {
    s.mouseFinger.active = false;
    for (const auto& t : s.touches) {
      Finger f;
      f.index = t.fingerId;
      f.screenPosition = t.position;
      // A new touch has no earlier position. For others, taking the delta away gives the previous
      // one: at 50 with a delta of 8 it was at 42.
      f.lastScreenPosition = t.began ? t.position : t.position - t.deltaPosition;
      f.startScreenPosition = s.touchStart[t.fingerId];
      bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
      f.set = !ended;
      f.lastSet = !t.began;
      f.down = t.began;
      f.up = ended;
      f.age = s.touchAge[t.fingerId];
      s.fingers.push_back(f);
    }
    return;
  }
  if (!Input::simulateFingerWithMouse) {
    s.mouseFinger.active = false;
    return;
  }
  const Button& b = s.buttons[0];
  // Counting wentUp keeps the finger for the frame of its release, so that its up flag is seen.
  if (!(b.held || b.wentDown || b.wentUp)) {
    s.mouseFinger.active = false;
    return;
  }
  Finger f;
  f.index = -1;
  f.screenPosition = s.mouse;
  f.down = b.wentDown;
  f.up = b.wentUp;
  f.set = b.held;
  // A button released and pressed again within one frame is a new press, so start and age begin
  // anew. The same holds for a button still held when the last touch disappears, since active was
  // cleared meanwhile.
  f.lastSet = s.mouseFinger.active && !b.wentDown;
  f.lastScreenPosition = f.lastSet ? s.mouseLast : s.mouse;
  if (!f.lastSet) {
    s.mouseFinger.start = s.mouse;
    s.mouseFinger.age = 0;
  } else {
    s.mouseFinger.age += dt;
  }
  f.startScreenPosition = s.mouseFinger.start;
  f.age = s.mouseFinger.age;
  // Kept for the next frame's lastSet, so it may change only after lastSet has been worked out.
  s.mouseFinger.active = b.held;
  s.fingers.push_back(f);
}

// Both the static installer and Advance call this; the flag keeps the hooks from being added
// twice.
void Install() {
  auto& s = S();
  if (s.installed) return;
  s.installed = true;
  Player::AddHook(FramePhase::Input, [] { Input::Advance(); });
  Player::AddResetHook([] { Input::Reset(); });
}

struct Installer {
  Installer() { Install(); }
} installer;

}  // namespace

void Input::FeedMousePosition(Vector2 p) { S().queue.push_back({EvKind::MouseMove, 0, false, p, {}}); }
void Input::FeedMouseButton(int button, bool down) {
  // Advance indexes the button array with this number unchecked, so other buttons are dropped
  // here.
  if (button < 0 || button >= kButtons) return;
  S().queue.push_back({EvKind::MouseButton, button, down, {}, {}});
}
void Input::FeedMouseWheel(Vector2 d) { S().queue.push_back({EvKind::Wheel, 0, false, d, {}}); }
void Input::FeedTouchDown(int id, Vector2 p) { S().queue.push_back({EvKind::TouchDown, id, true, p, {}}); }
void Input::FeedTouchMove(int id, Vector2 p) { S().queue.push_back({EvKind::TouchMove, id, true, p, {}}); }
void Input::FeedTouchUp(int id, Vector2 p) { S().queue.push_back({EvKind::TouchUp, id, false, p, {}}); }
void Input::FeedTouchCancel(int id) { S().queue.push_back({EvKind::TouchCancel, id, false, {}, {}}); }
void Input::FeedKey(KeyCode key, bool down) { S().queue.push_back({EvKind::Key, static_cast<int>(key), down, {}, {}}); }
void Input::FeedText(const std::string& utf8) { S().queue.push_back({EvKind::Text, 0, false, {}, utf8}); }

void Input::Advance() {
  auto& s = S();
  Install();
  // 0 is also the value before the first Advance, so it does not count as already done.
  if (s.frame == Time::frameCount && s.frame != 0) return;
  s.frame = Time::frameCount;

  // Last frame's transient state ends.
  s.mouseLast = s.mouse;
  s.wheel = {};
  for (auto& b : s.buttons) b.wentDown = b.wentUp = false;
  s.keysDown.clear();
  s.keysUp.clear();
  s.text.clear();
  // Ended and cancelled touches stay readable for the frame in which they ended and are removed
  // here, at the start of the next.
  s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                 [&](const Touch& t) {
                                   bool gone = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                   if (gone) {
                                     s.touchStart.erase(t.fingerId);
                                     s.touchAge.erase(t.fingerId);
                                   }
                                   return gone;
                                 }),
                  s.touches.end());
  // Positions before this frame's events, so several moves merge into one delta: 10 to 12 to 17
  // gives 7.
  std::map<int, Vector2> previous;
  for (auto& t : s.touches) {
    previous[t.fingerId] = t.position;
    t.phase = TouchPhase::Stationary;
    t.began = false;
    t.deltaPosition = {};
    s.touchAge[t.fingerId] += Time::unscaledDeltaTime;
  }

  std::vector<Ev> queue;
  // The swap empties the queue, so no event is applied twice.
  queue.swap(s.queue);
  for (auto& e : queue) {
    switch (e.kind) {
      case EvKind::MouseMove:
        s.mouse = e.v;
        s.mousePresent = true;
        break;
      case EvKind::MouseButton: {
        Button& b = s.buttons[static_cast<size_t>(e.id)];
        // A press of a held button, or a release of one that is up, changes nothing and sets no
        // mark.
        if (e.down && !b.held) {
          b.held = true;
          b.wentDown = true;
        } else if (!e.down && b.held) {
          b.held = false;
          b.wentUp = true;
        }
        break;
      }
      case EvKind::Wheel: s.wheel += e.v; break;
      case EvKind::TouchDown: {
        if (Touch* t = FindTouch(e.id)) {
          // A finger id reused in the frame it ended: treat as a fresh press.
          t->position = e.v;
          t->phase = TouchPhase::Began;
          t->began = true;
          t->deltaPosition = {};
        } else {
          Touch fresh;
          fresh.fingerId = e.id;
          fresh.position = e.v;
          fresh.phase = TouchPhase::Began;
          fresh.began = true;
          s.touches.push_back(fresh);
        }
        s.touchStart[e.id] = e.v;
        s.touchAge[e.id] = 0;
        break;
      }
      case EvKind::TouchMove:
        if (Touch* t = FindTouch(e.id)) {
          if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) break;
          t->position = e.v;
          // A touch that began this frame keeps the phase Began even if it has moved since.
          if (!t->began) t->phase = TouchPhase::Moved;
        }
        break;
      case EvKind::TouchUp:
        if (Touch* t = FindTouch(e.id)) {
          t->position = e.v;
          t->phase = TouchPhase::Ended;
        }
        break;
      case EvKind::TouchCancel:
        if (Touch* t = FindTouch(e.id)) t->phase = TouchPhase::Canceled;
        break;
      case EvKind::Key:
        if (e.down) {
          // insert reports whether the key was new, so auto-repeat of a held key does not count as
          // going down.
          if (s.keysHeld.insert(e.id).second) s.keysDown.insert(e.id);
        } else if (s.keysHeld.erase(e.id)) {
          s.keysUp.insert(e.id);
        }
        break;
      case EvKind::Text: s.text += e.text; break;
    }
  }
  for (auto& t : s.touches) {
    auto it = previous.find(t.fingerId);
    if (it != previous.end() && !t.began) t.deltaPosition = t.position - it->second;
    // A finger that moved and came back within the frame counts as stationary.
    if (t.phase == TouchPhase::Moved && t.deltaPosition == Vector2{}) t.phase = TouchPhase::Stationary;
  }
  // Has to come last: the fingers take their previous positions from the deltas set above.
  BuildFingers();
}

int64_t Input::frame() { return S().frame; }

void Input::Reset() {
  auto& s = S();
  // The hooks stay registered with Player, so the flag must survive or the next Advance would add
  // them again.
  bool installed = s.installed;
  s = State{};
  s.installed = installed;
}

Vector2 Input::mousePosition() { return S().mouse; }
Vector2 Input::mousePositionDelta() { return S().mouse - S().mouseLast; }
Vector2 Input::mouseScrollDelta() { return S().wheel; }
bool Input::mousePresent() { return S().mousePresent; }
bool Input::GetMouseButton(int b) { return b >= 0 && b < kButtons && S().buttons[static_cast<size_t>(b)].held; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < kButtons && S().buttons[static_cast<size_t>(b)].wentDown; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < kButtons && S().buttons[static_cast<size_t>(b)].wentUp; }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
const Touch& Input::GetTouch(int index) {
  // A bad index yields a default touch with finger id 0 and phase Began, so compare the index with
  // touchCount() first.
  static const Touch none{};
  auto& t = S().touches;
  if (index < 0 || index >= static_cast<int>(t.size())) return none;
  return t[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::touches() { return S().touches; }

bool Input::GetKey(KeyCode k) { return S().keysHeld.count(static_cast<int>(k)) > 0; }
bool Input::GetKeyDown(KeyCode k) { return S().keysDown.count(static_cast<int>(k)) > 0; }
bool Input::GetKeyUp(KeyCode k) { return S().keysUp.count(static_cast<int>(k)) > 0; }
bool Input::anyKeyDown() { return !S().keysDown.empty() || GetMouseButtonDown(0) || GetMouseButtonDown(1); }
const std::string& Input::inputString() { return S().text; }

namespace Gestures {
const std::vector<Finger>& Fingers() { return S().fingers; }
}  // namespace Gestures

}  // namespace engine
