/*
 * Parses a text script into a list of steps and plays them as input, one call of BeforeFrame per
 * frame. Parse checks each line and installs the list only when the whole text is accepted.
 * BeforeFrame first serves the running step, if there is one, then starts further steps through
 * StartStep until one of them spans frames. A spanning step sets busy_ and one marker (a motion,
 * an awaited object or log text, a frame number or a time), and BeforeFrame picks its branch by
 * that marker. Since the state holds a single running step, steps never overlap.
 */
#include "app/Script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/ScriptTargets.h"

#include "interaction/OrbitalCamera.h"
#include "platform/core/GameObject.h"
#include "platform/ar/VirtualDevice.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/os/DeepLinks.h"
#include "platform/ui/Dump.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/storage/Storage.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "ui/ViewCatcher.h"

namespace app {

using engine::Input;
using engine::Vector2;

namespace {

// True when a pointer there reaches the 3D view: no panel of the interface lies over the point.
bool OverTheView(Vector2 at) {
  const engine::ui::RaycastResult hit = engine::ui::EventSystem::Raycast(at);
  // Nothing hit means no interface lies there at all; a hit on an element with a ViewCatcher
  // counts as the 3D view too.
  return !hit.gameObject || hit.gameObject->GetComponent<ui::ViewCatcher>();
}

// A point of the screen where a ray from the current camera meets the active object NAME (or one of
// its parts) and no panel covers it: the middle of what is drawn of it when that is in view, else
// the nearest point of a grid over the rectangle it covers on the screen.
bool ScreenPointOf(const std::string& name, Vector2& out) {
  engine::GameObject* go = nullptr;
  for (engine::Transform* t : engine::SceneManager::FindObjectsOfType<engine::Transform>(false))
    if (t->gameObject()->name == name) {
      // The first active object with the name wins; later ones with the same name are ignored.
      go = t->gameObject();
      break;
    }
  if (!go) return false;
  const float w = static_cast<float>(engine::Screen::width), h = static_cast<float>(engine::Screen::height);
  // An interface element needs no camera or ray: its middle is the answer as long as it lies on
  // the screen. Whether a panel covers it is not checked here.
  if (const auto* rt = go->GetComponent<engine::ui::RectTransform>()) {
    const engine::Rect r = rt->screenRect();
    out = {r.x + r.width / 2, r.y + r.height / 2};
    return out.x >= 0 && out.y >= 0 && out.x < w && out.y < h;
  }
  const engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  bool any = false;
  engine::Bounds all{};
  for (const engine::MeshRenderer* r : go->GetComponentsInChildren<engine::MeshRenderer>()) {
    if (!r->enabled()) continue;
    // The first box is copied rather than merged, because merging into the default box would
    // stretch the result to the world's origin.
    if (!any) all = r->bounds();
    else all.Encapsulate(r->bounds());
    any = true;
  }
  // Without an enabled renderer the box shrinks to the object's position, so the whole grid below
  // falls on one point.
  if (!any) all = {go->transform()->position(), {}};
  float x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i choose the signs of the corner: i = 5 (binary 101) gives +x, -y, +z.
    const engine::Vector3 e = all.extents, c{i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z};
    const engine::Vector3 p = cam->WorldToScreenPoint(all.center + c);
    // A corner behind the camera has no usable screen position. If all eight are skipped, x0 stays
    // at w and x1 at 0, and the range test below returns false.
    if (p.z <= 0) continue;
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // Clamps the rectangle to the screen's pixels. One wholly to the left has x1 below 0 while x0
  // becomes 0, so it is rejected as empty.
  x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f), x1 = std::min(x1, w - 1), y1 = std::min(y1, h - 1);
  if (x1 < x0 || y1 < y0) return false;
  auto meets = [&](Vector2 at) {
    engine::RaycastHit hit;
    // The ray must hit a collider under the wanted object first; another object standing in front
    // makes the point unusable.
    return OverTheView(at) && engine::Physics::Raycast(cam->ScreenPointToRay({at.x, at.y, 0}), hit) && hit.collider &&
           hit.collider->transform()->IsChildOf(go->transform());
  };
  const Vector2 middle{(x0 + x1) / 2, (y0 + y1) / 2};
  // Twelve steps give 13 by 13 points, and i = j = 6 is exactly the middle. The middle is that of
  // the clamped rectangle, so an object half off the screen is aimed at in its visible half.
  constexpr int kSteps = 12;
  float best = -1;
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; j <= kSteps; ++j) {
      const Vector2 at{x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * j / kSteps};
      const float d = (at - middle).sqrMagnitude();
      // The distance is compared first, so rays are cast only for points that would improve the
      // result. A negative best means that no point has been accepted yet.
      if ((best < 0 || d < best) && meets(at)) {
        best = d;
        out = at;
      }
    }
  return best >= 0;
}

// A number as script steps write them ("12", "-0.5", "40%").
bool IsNumber(std::string word) {
  // A lone "%" keeps its sign and therefore fails as a number.
  if (word.size() > 1 && word.back() == '%') word.pop_back();
  char* end = nullptr;
  std::strtof(word.c_str(), &end);
  // The whole word must be consumed: "12" passes, while "12px" and an empty word do not.
  return end != word.c_str() && *end == '\0';
}

// Looks a key up by its lower-cased name, so "Escape" and "escape" are the same, as are "A" and
// "a". Parse uses it to check a name and StartStep to get the code; `out` is left unset when the
// name is unknown.
bool KeyByName(std::string name, engine::KeyCode& out) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::map<std::string, engine::KeyCode> named = {
      {"escape", engine::KeyCode::Escape},
      {"return", engine::KeyCode::Return},
      {"enter", engine::KeyCode::Return},
      {"space", engine::KeyCode::Space},
      {"tab", engine::KeyCode::Tab},
      {"backspace", engine::KeyCode::Backspace},
      {"delete", engine::KeyCode::Delete},
      {"up", engine::KeyCode::UpArrow},
      {"down", engine::KeyCode::DownArrow},
      {"left", engine::KeyCode::LeftArrow},
      {"right", engine::KeyCode::RightArrow},
      {"f1", engine::KeyCode::F1},
      {"f2", engine::KeyCode::F2},
      {"f3", engine::KeyCode::F3},
      {"f4", engine::KeyCode::F4},
      {"f5", engine::KeyCode::F5},
      {"f6", engine::KeyCode::F6},
  };
  if (auto it = named.find(name); it != named.end()) {
    out = it->second;
    return true;
  }
  if (name.size() == 1 && std::isprint(static_cast<unsigned char>(name[0]))) {
    // A single character becomes its own key code, which relies on KeyCode numbering those keys by
    // their lower-case character values.
    out = static_cast<engine::KeyCode>(name[0]);
    return true;
  }
  return false;
}

}  // namespace

// The path doubles as the script's name, so a refused line is logged as path:line: reason.
bool Script::Load(const std::string& path) {
  auto text = engine::Files::ReadText(path);
  if (!text) {
    engine::Log::Error("[Kyvo] script " + path + " cannot be read");
    return false;
  }
  return Parse(*text, path);
}

// Collects the steps in a local list and hands it to the members only at the end, so a refused
// line leaves the members untouched.
bool Script::Parse(const std::string& text, const std::string& name) {
  std::vector<ScriptStep> steps;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Returns false itself, so a bad line can be logged and refused in one return statement.
  auto refuse = [&](const std::string& why) {
    engine::Log::Error("[Kyvo] " + name + ":" + std::to_string(number) + ": " + why);
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    // The comment is cut before the words are read, so a '#' ends the line even inside a text,
    // link or path.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string verb;
    // Blank and comment lines make no step, but they are counted, so logged line numbers match the
    // file.
    if (!(words >> verb)) continue;
    ScriptStep s;
    s.line = number;
    // Reads all remaining words as numbers and fails on the first that is not one, or when their
    // count is outside min to max. "40%" is stored as 40 with its percent flag set, so the two
    // lists keep the same length.
    auto numbers = [&](size_t min, size_t max) {
      std::string word;
      while (words >> word) {
        const bool share = word.size() > 1 && word.back() == '%';
        if (share) word.pop_back();
        char* end = nullptr;
        const float f = std::strtof(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0') return false;
        s.numbers.push_back(f);
        s.percent.push_back(share);
      }
      return s.numbers.size() >= min && s.numbers.size() <= max;
    };
    // Takes the remainder of the line as one text: leading spaces go, inner and trailing ones
    // stay. It is empty when nothing follows.
    auto rest = [&] {
      std::string r;
      std::getline(words, r);
      size_t b = r.find_first_not_of(' ');
      return b == std::string::npos ? std::string() : r.substr(b);
    };
    if (verb == "wait") {
      std::string what;
      // Remembers the place after the verb, since the next word may be either a keyword or already
      // the first number.
      std::streampos at = words.tellg();
      if (words >> what && what == "frames") {
        s.kind = ScriptStep::Kind::WaitFrames;
        if (!numbers(1, 1)) return refuse("wait frames N");
      } else if (what == "ui") {
        s.kind = ScriptStep::Kind::WaitUI;
        s.text = rest();
        if (s.text.empty()) return refuse("wait ui PATH");
      } else if (what == "log" || what == "seen") {
        s.kind = what == "log" ? ScriptStep::Kind::WaitLog : ScriptStep::Kind::WaitSeen;
        s.text = rest();
        if (s.text.empty()) return refuse("wait " + what + " TEXT");
      } else {
        // Reading the last word of a line sets the end-of-stream flag. It is cleared before going
        // back, so the 2 of "wait 2" can be read again as a number.
        words.clear();
        words.seekg(at);
        s.kind = ScriptStep::Kind::Wait;
        if (!numbers(1, 1)) return refuse("wait SECONDS");
      }
    } else if (verb == "tap") {
      std::string what;
      std::streampos at = words.tellg();
      if (words >> what && what == "object") {
        s.kind = ScriptStep::Kind::TapObject;
        s.text = rest();
        if (s.text.empty()) return refuse("tap object NAME");
      } else {
        words.clear();
        words.seekg(at);
        s.kind = ScriptStep::Kind::Tap;
        if (!numbers(2, 2)) return refuse("tap X Y");
      }
    } else if (verb == "drag") {
      std::string what;
      std::streampos at = words.tellg();
      if (words >> what && what == "object") {
        s.kind = ScriptStep::Kind::DragObject;
        // The name may hold spaces: the numbers are the last two or three words.
        std::vector<std::string> parts;
        for (std::string w; words >> w;) parts.push_back(w);
        // Counts back over at most three number words. "Shoe 2 10 0" gives the name "Shoe" and the
        // numbers 2, 10 and 0, while "Shoe 2 10 0 0.5" gives the name "Shoe 2".
        size_t first = parts.size();
        while (first > 0 && parts.size() - first < 3 && IsNumber(parts[first - 1])) --first;
        // Three words that are all numbers would leave no name, so the first becomes it: "7 10 0"
        // drags the object "7" by 10, 0.
        if (first == 0 && parts.size() - first == 3) ++first;  // a name is needed
        if (parts.size() - first < 2 || first == 0) return refuse("drag object NAME DX DY [SECONDS]");
        // The words are joined by single spaces, so a run of spaces in the name becomes one.
        for (size_t i = 0; i < first; ++i) s.text += (i ? " " : "") + parts[i];
        std::string tail;
        for (size_t i = first; i < parts.size(); ++i) tail += parts[i] + " ";
        // The stream is refilled with just the number words, so the same reader handles their
        // count and percent signs. It must be cleared first, because the loop above read until it
        // failed.
        words.clear();
        words.str(tail);
        if (!numbers(2, 3)) return refuse("drag object NAME DX DY [SECONDS]");
      } else {
        words.clear();
        words.seekg(at);
        s.kind = ScriptStep::Kind::Drag;
        if (!numbers(4, 5)) return refuse("drag X1 Y1 X2 Y2 [SECONDS]");
      }
    } else if (verb == "pinch") {
      s.kind = ScriptStep::Kind::Pinch;
      if (!numbers(3, 4)) return refuse("pinch X Y SCALE [SECONDS]");
    } else if (verb == "twist") {
      s.kind = ScriptStep::Kind::Twist;
      if (!numbers(3, 4)) return refuse("twist X Y DEGREES [SECONDS]");
    } else if (verb == "device") {
      s.kind = ScriptStep::Kind::Device;
      if (!numbers(5, 6)) return refuse("device X Y Z YAW PITCH [SECONDS]");
    } else if (verb == "link") {
      s.kind = ScriptStep::Kind::Link;
      s.text = rest();
      if (s.text.empty()) return refuse("link URL");
    } else if (verb == "key") {
      s.kind = ScriptStep::Kind::Key;
      s.text = rest();
      engine::KeyCode k;
      // The name is checked at load time, so a misspelt key refuses the script instead of failing
      // in mid-run. The step keeps the text, and StartStep looks the code up again.
      if (!KeyByName(s.text, k)) return refuse("unknown key '" + s.text + "'");
    } else if (verb == "text") {
      s.kind = ScriptStep::Kind::Text;
      s.text = rest();
    } else if (verb == "screenshot") {
      s.kind = ScriptStep::Kind::Screenshot;
      s.text = rest();
      if (s.text.empty()) return refuse("screenshot PATH");
    } else if (verb == "dump-ui" || verb == "tap-ui" || verb == "step") {
      s.kind = verb == "dump-ui"  ? ScriptStep::Kind::DumpUI
               : verb == "tap-ui" ? ScriptStep::Kind::TapUI
                                  : ScriptStep::Kind::Step;
      s.text = rest();
      if (s.text.empty()) return refuse(verb + " needs its target");
    } else if (verb == "log") {
      s.kind = ScriptStep::Kind::Log;
      s.text = rest();
    } else if (verb == "camera") {
      s.kind = ScriptStep::Kind::Camera;
    } else if (verb == "quit") {
      s.kind = ScriptStep::Kind::Quit;
    } else {
      return refuse("unknown step '" + verb + "'");
    }
    steps.push_back(std::move(s));
  }
  // Only a script that looks back keeps the lines.
  bool looksBack = false;
  for (const auto& step : steps) looksBack |= step.kind == ScriptStep::Kind::WaitSeen;
  // The capture starts at load, so a "wait seen" step also finds lines logged before its turn
  // came.
  seen_ = looksBack ? std::make_unique<engine::LogCapture>() : nullptr;
  steps_ = std::move(steps);
  next_ = 0;
  return true;
}

std::string Script::OutputPath(const std::string& path) const {
  if (outputFolder.empty() || std::filesystem::path(path).is_absolute()) return path;
  return (std::filesystem::path(outputFolder) / path).string();
}

// Carries out one step. An instant step finishes here; one that spans frames sets busy_ and the
// marker that BeforeFrame polls. Only Quit returns false: an object not found on screen is logged
// as a warning, and the script goes on.
bool Script::StartStep(const ScriptStep& s, double now, int64_t frame) {
  using K = ScriptStep::Kind;
  // Positions (and a drag's movement from an object) given as shares of the screen: x, y pairs
  // first (a pinch's scale and a gesture's length are plain numbers).
  std::vector<float> n = s.numbers;
  const size_t positions =
      s.kind == K::Drag ? 4 : (s.kind == K::Tap || s.kind == K::Pinch || s.kind == K::DragObject) ? 2 : 0;
  // Even places scale with the width and odd ones with the height: on an 800 by 600 screen, "50%
  // 50%" becomes 400, 300. Numbers without the sign stay pixels, and both kinds can be mixed in
  // one step.
  for (size_t i = 0; i < n.size() && i < positions && i < s.percent.size(); ++i)
    if (s.percent[i])
      n[i] = n[i] / 100.0f * static_cast<float>(i % 2 == 0 ? engine::Screen::width : engine::Screen::height);
  switch (s.kind) {
    case K::Wait:
      busy_ = true;
      busyUntil_ = now + n[0];
      return true;
    case K::WaitLog:
    case K::WaitSeen:
      busy_ = true;
      Limit(now, 60);
      lookBack_ = s.kind == K::WaitSeen && seen_;
      // A fresh capture holds only what is logged from now on, so an earlier line does not end a
      // "wait log".
      if (!lookBack_) awaited_ = std::make_unique<engine::LogCapture>();
      awaitedText_ = s.text;
      return true;
    case K::WaitFrames:
      busy_ = true;
      busyUntilFrame_ = frame + static_cast<int64_t>(n[0]);
      return true;
    case K::Tap: Click({n[0], n[1]}, frame); return true;
    case K::TapObject: {
      Vector2 at;
      if (!ScreenPointOf(s.text, at)) {
        engine::Log::Warning("[Kyvo] script: " + s.text + " is not on screen; no tap");
        return true;
      }
      engine::Log::Infof("[Kyvo] script: tap {} at ({:.0f}, {:.0f})", s.text, at.x, at.y);
      Click(at, frame);
      return true;
    }
    case K::DragObject:
    case K::Drag: {
      Vector2 a, b;
      double length = 0.5;
      if (s.kind == K::Drag) {
        a = {n[0], n[1]};
        b = {n[2], n[3]};
        length = n.size() > 4 ? n[4] : 0.5;
      } else {
        if (!ScreenPointOf(s.text, a)) {
          engine::Log::Warning("[Kyvo] script: " + s.text + " is not on screen; no drag");
          return true;
        }
        b = a + Vector2{n[0], n[1]};
        length = n.size() > 2 ? n[2] : 0.5;
        engine::Log::Infof("[Kyvo] script: drag {} from ({:.0f}, {:.0f})", s.text, a.x, a.y);
      }
      // The pointer is placed before the button goes down, so the press lands on the starting
      // point.
      Input::FeedMousePosition(a);
      Input::FeedMouseButton(0, true);
      motionStart_ = now;
      // The lower bound keeps BeforeFrame from dividing by zero when a length of 0 is given.
      motionLength_ = std::max(1e-3, length);
      // The points are captured by value because the function runs in later frames, after these
      // locals are gone. The last call, at t = 1, moves to b before it releases the button.
      motion_ = [a, b](double t) {
        Input::FeedMousePosition(Vector2::Lerp(a, b, static_cast<float>(t)));
        if (t >= 1) Input::FeedMouseButton(0, false);
      };
      busy_ = true;
      return true;
    }
    case K::Pinch: {
      Vector2 c{n[0], n[1]};
      float scale = n[2];
      double length = n.size() > 3 ? n[3] : 0.5;
      const float start = 100;
      Input::FeedTouchDown(1, c + Vector2{-start, 0});
      Input::FeedTouchDown(2, c + Vector2{start, 0});
      motionStart_ = now;
      motionLength_ = std::max(1e-3, length);
      motion_ = [c, scale, start](double t) {
        // The fingers start 100 pixels either side of the centre and end at 100 times the scale.
        // With a scale of 2 they stand at 150 halfway and at 200 at the end.
        float d = start * (1 + (scale - 1) * static_cast<float>(t));
        Input::FeedTouchMove(1, c + Vector2{-d, 0});
        Input::FeedTouchMove(2, c + Vector2{d, 0});
        if (t >= 1) {
          Input::FeedTouchUp(1, c + Vector2{-d, 0});
          Input::FeedTouchUp(2, c + Vector2{d, 0});
        }
      };
      busy_ = true;
      return true;
    }
    case K::Twist: {
      Vector2 c{n[0], n[1]};
      const float degrees = n[2];
      double length = n.size() > 3 ? n[3] : 0.5;
      const float radius = 100;
      // The sign puts the two fingers on opposite sides of the centre, so both turn by the same
      // angle and stay 200 pixels apart.
      auto at = [c, radius](float deg, float sign) {
        const float a = deg * engine::Mathf::Deg2Rad;
        return c + Vector2{std::cos(a), std::sin(a)} * (radius * sign);
      };
      Input::FeedTouchDown(1, at(0, -1));
      Input::FeedTouchDown(2, at(0, 1));
      motionStart_ = now;
      motionLength_ = std::max(1e-3, length);
      motion_ = [at, degrees](double t) {
        const float d = degrees * static_cast<float>(t);
        Input::FeedTouchMove(1, at(d, -1));
        Input::FeedTouchMove(2, at(d, 1));
        if (t >= 1) {
          Input::FeedTouchUp(1, at(d, -1));
          Input::FeedTouchUp(2, at(d, 1));
        }
      };
      busy_ = true;
      return true;
    }
    case K::Device: {
      const engine::ar::DevicePose from = engine::ar::VirtualDevice::pose();
      const engine::ar::DevicePose to{{n[0], n[1], n[2]}, n[3], n[4]};
      double length = n.size() > 5 ? n[5] : 0;
      // Without a length the device jumps at once, and the next step can run before the same
      // frame. Otherwise it moves from the pose it had when the step began.
      if (length <= 0) {
        engine::ar::VirtualDevice::SetPose(to);
        return true;
      }
      motionStart_ = now;
      motionLength_ = length;
      motion_ = [from, to](double t) {
        engine::ar::VirtualDevice::SetPose(engine::ar::DevicePose::Lerp(from, to, static_cast<float>(t)));
      };
      busy_ = true;
      return true;
    }
    case K::Key: {
      engine::KeyCode k;
      // The result needs no check, since Parse has already refused unknown names.
      KeyByName(s.text, k);
      Input::FeedKey(k, true);
      Input::FeedKey(k, false);
      return true;
    }
    case K::Text: Input::FeedText(s.text); return true;
    case K::Link: engine::os::DeepLinks::Activate(s.text); return true;
    case K::Screenshot: {
      const std::string path = OutputPath(s.text);
      // An unset callback marks a run without pictures; the path is printed only when the callback
      // reports success.
      if (!onScreenshot) engine::Log::Warning("[Kyvo] screenshot skipped: this run does not render");
      else if (onScreenshot(path)) {
        std::printf("  picture: %s\n", std::filesystem::absolute(path).string().c_str());
        std::fflush(stdout);
      }
      return true;
    }
    case K::DumpUI: {
      const std::string path = OutputPath(s.text);
      if (!engine::Files::WriteAtomic(path, engine::ui::DumpTree()))
        engine::Log::Warning("[Kyvo] script: the interface tree could not be written to " + path);
      return true;
    }
    case K::TapUI:
    case K::WaitUI:
      busy_ = true;
      // A tap gives up after 30 seconds and a wait after 60.
      Limit(now, s.kind == K::TapUI ? 30 : 60);
      awaitedUI_ = s.text;
      tapWhenReached_ = s.kind == K::TapUI;
      return true;
    case K::Step:
      ++stepNumber_;
      std::printf("step %d: %s\n", stepNumber_, s.text.c_str());
      std::fflush(stdout);
      engine::Log::Info("[Kyvo] step " + std::to_string(stepNumber_) + ": " + s.text);
      return true;
    case K::Log: engine::Log::Info(s.text); return true;
    case K::Camera: {
      const engine::Camera* cam = engine::Camera::main();
      if (!cam) {
        engine::Log::Info("[Kyvo] camera: none");
        return true;
      }
      const engine::Vector3 p = cam->transform()->position(), f = cam->transform()->forward();
      std::string orbit;
      if (const auto* o = engine::SceneManager::FindObjectOfType<Kit::StandardCamera::OrbitalCamera>())
        orbit = fmt::format(" orbiting at {:.3f} (limits {:.3f} to {:.3f})", o->distance,
                            o->targetSettings.scrollLimits.x, o->targetSettings.scrollLimits.y);
      engine::Log::Infof("[Kyvo] camera at ({:.3f}, {:.3f}, {:.3f}) looking ({:.3f}, {:.3f}, {:.3f}){}", p.x, p.y, p.z,
                         f.x, f.y, f.z, orbit);
      return true;
    }
    // quit_ stays set, so later calls of BeforeFrame return false as well.
    case K::Quit: quit_ = true; return false;
  }
  return true;
}

void Script::Limit(double now, double seconds) {
  busyUntil_ = now + seconds;
  realUntil_ = realClock ? realClock() + seconds : 0;
}

// With a real clock both limits must have passed: if a run reaches its 60 seconds after 5 real
// ones, the wait goes on until 60 real seconds are over.
bool Script::TimedOut(double now) const { return now >= busyUntil_ && (!realClock || realClock() >= realUntil_); }

// As a mouse clicks: the pointer arrives first and rests for a few frames, so that what lies under
// it (a panel, the 3D view) knows before the button goes down and up.
void Script::Click(Vector2 at, int64_t frame) {
  Input::FeedMousePosition(at);
  clickPending_ = true;
  busy_ = true;
  // A tap started before frame 10 is pressed before frame 13. clickPending_ tells this frame wait
  // from a plain "wait frames".
  busyUntilFrame_ = frame + 3;
}

bool Script::BeforeFrame(double now, int64_t frame) {
  if (quit_) return false;
  if (busy_) {
    if (motion_) {
      // A half-second motion begun at 2.0 is at t = 0.5 when now is 2.25. Capping at 1 makes the
      // last call land exactly on the end, however late the frame is.
      double t = std::min(1.0, (now - motionStart_) / motionLength_);
      motion_(t);
      if (t < 1) return true;
      motion_ = nullptr;
      busy_ = false;
    } else if (!awaitedUI_.empty()) {
      Vector2 at;
      // A tap accepts a half-opaque target but needs the pointer to reach it; a wait wants it
      // almost fully opaque and ignores covers.
      const bool reached = FindInterfaceTarget(awaitedUI_, tapWhenReached_ ? 0.5f : 0.99f, at, tapWhenReached_);
      if (!reached && !TimedOut(now)) return true;
      if (!reached)
        engine::Log::Warning("[Kyvo] script: the interface object " + awaitedUI_ +
                             (tapWhenReached_ ? " could not be tapped" : " was not shown") + " in time");
      // The name must be cleared before Click, or the next call would take this branch again
      // instead of the frame wait.
      awaitedUI_.clear();
      busy_ = false;
      if (reached && tapWhenReached_) {
        Click(at, frame);
        return true;
      }
    } else if (lookBack_) {
      if (!seen_->Contains(awaitedText_)) {
        if (!TimedOut(now)) return true;
        engine::Log::Warning("[Kyvo] script: no log line with \"" + awaitedText_ + "\" within a minute");
      }
      lookBack_ = false;
      busy_ = false;
    } else if (awaited_) {
      if (!awaited_->Contains(awaitedText_)) {
        // Lines already searched are dropped, so each frame looks only at new ones and a long wait
        // does not pile them up.
        awaited_->Clear();
        if (!TimedOut(now)) return true;
        engine::Log::Warning("[Kyvo] script: no log line with \"" + awaitedText_ + "\" within a minute");
      }
      awaited_.reset();
      busy_ = false;
    } else if (busyUntilFrame_ > 0) {
      if (frame < busyUntilFrame_) return true;
      // Zero means no frame wait; a value left here would catch a later timed wait in this branch.
      busyUntilFrame_ = 0;
      busy_ = false;
      if (clickPending_) {
        clickPending_ = false;
        Input::FeedMouseButton(0, true);
        Input::FeedMouseButton(0, false);
        // Recorded so that the loop below holds a following text step back until the next call.
        pressFrame_ = frame;
      }
    } else {
      if (now < busyUntil_) return true;
      busy_ = false;
    }
  }
  // Instant steps run together; the first step that spans frames stops the batch.
  while (next_ < steps_.size() && !busy_) {
    // Typed text waits for the frame after a tap, once the tap has focused its field.
    if (steps_[next_].kind == ScriptStep::Kind::Text && pressFrame_ == frame) return true;
    // The index moves on before the step runs, so no step is started twice.
    if (!StartStep(steps_[next_++], now, frame)) return false;
  }
  // A last step that spans frames keeps the script alive until it has ended.
  return busy_ || next_ < steps_.size();
}

}  // namespace app
