#include "app/Script.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/storage/Storage.h"

namespace app {

using engine::Input;
using engine::Vector2;

namespace {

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
    out = static_cast<engine::KeyCode>(name[0]);
    return true;
  }
  return false;
}

}  // namespace

bool Script::Load(const std::string& path) {
  auto text = engine::Files::ReadText(path);
  if (!text) {
    engine::Log::Error("[Kyvo] script " + path + " cannot be read");
    return false;
  }
  return Parse(*text, path);
}

bool Script::Parse(const std::string& text, const std::string& name) {
  std::vector<ScriptStep> steps;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto refuse = [&](const std::string& why) {
    engine::Log::Error("[Kyvo] " + name + ":" + std::to_string(number) + ": " + why);
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb)) continue;
    ScriptStep s;
    s.line = number;
    auto numbers = [&](size_t min, size_t max) {
      float f;
      while (words >> f) s.numbers.push_back(f);
      if (!words.eof()) return false;
      return s.numbers.size() >= min && s.numbers.size() <= max;
    };
    auto rest = [&] {
      std::string r;
      std::getline(words, r);
      size_t b = r.find_first_not_of(' ');
      return b == std::string::npos ? std::string() : r.substr(b);
    };
    if (verb == "wait") {
      std::string what;
      std::streampos at = words.tellg();
      if (words >> what && what == "frames") {
        s.kind = ScriptStep::Kind::WaitFrames;
        if (!numbers(1, 1)) return refuse("wait frames N");
      } else if (what == "log") {
        s.kind = ScriptStep::Kind::WaitLog;
        s.text = rest();
        if (s.text.empty()) return refuse("wait log TEXT");
      } else {
        words.clear();
        words.seekg(at);
        s.kind = ScriptStep::Kind::Wait;
        if (!numbers(1, 1)) return refuse("wait SECONDS");
      }
    } else if (verb == "tap") {
      s.kind = ScriptStep::Kind::Tap;
      if (!numbers(2, 2)) return refuse("tap X Y");
    } else if (verb == "drag") {
      s.kind = ScriptStep::Kind::Drag;
      if (!numbers(4, 5)) return refuse("drag X1 Y1 X2 Y2 [SECONDS]");
    } else if (verb == "pinch") {
      s.kind = ScriptStep::Kind::Pinch;
      if (!numbers(3, 4)) return refuse("pinch X Y SCALE [SECONDS]");
    } else if (verb == "key") {
      s.kind = ScriptStep::Kind::Key;
      s.text = rest();
      engine::KeyCode k;
      if (!KeyByName(s.text, k)) return refuse("unknown key '" + s.text + "'");
    } else if (verb == "text") {
      s.kind = ScriptStep::Kind::Text;
      s.text = rest();
    } else if (verb == "screenshot") {
      s.kind = ScriptStep::Kind::Screenshot;
      s.text = rest();
      if (s.text.empty()) return refuse("screenshot PATH");
    } else if (verb == "log") {
      s.kind = ScriptStep::Kind::Log;
      s.text = rest();
    } else if (verb == "quit") {
      s.kind = ScriptStep::Kind::Quit;
    } else {
      return refuse("unknown step '" + verb + "'");
    }
    steps.push_back(std::move(s));
  }
  steps_ = std::move(steps);
  next_ = 0;
  return true;
}

bool Script::StartStep(const ScriptStep& s, double now, int64_t frame) {
  using K = ScriptStep::Kind;
  const auto& n = s.numbers;
  switch (s.kind) {
    case K::Wait:
      busy_ = true;
      busyUntil_ = now + n[0];
      return true;
    case K::WaitLog:
      busy_ = true;
      busyUntil_ = now + 60;
      awaited_ = std::make_unique<engine::LogCapture>();
      awaitedText_ = s.text;
      return true;
    case K::WaitFrames:
      busy_ = true;
      busyUntilFrame_ = frame + static_cast<int64_t>(n[0]);
      return true;
    case K::Tap:
      Input::FeedMousePosition({n[0], n[1]});
      Input::FeedMouseButton(0, true);
      Input::FeedMouseButton(0, false);
      return true;
    case K::Drag: {
      Vector2 a{n[0], n[1]}, b{n[2], n[3]};
      double length = n.size() > 4 ? n[4] : 0.5;
      Input::FeedMousePosition(a);
      Input::FeedMouseButton(0, true);
      motionStart_ = now;
      motionLength_ = std::max(1e-3, length);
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
    case K::Key: {
      engine::KeyCode k;
      KeyByName(s.text, k);
      Input::FeedKey(k, true);
      Input::FeedKey(k, false);
      return true;
    }
    case K::Text: Input::FeedText(s.text); return true;
    case K::Screenshot:
      if (onScreenshot) onScreenshot(s.text);
      else engine::Log::Warning("[Kyvo] screenshot skipped: this run does not render");
      return true;
    case K::Log: engine::Log::Info(s.text); return true;
    case K::Quit: quit_ = true; return false;
  }
  return true;
}

bool Script::BeforeFrame(double now, int64_t frame) {
  if (quit_) return false;
  if (busy_) {
    if (motion_) {
      double t = std::min(1.0, (now - motionStart_) / motionLength_);
      motion_(t);
      if (t < 1) return true;
      motion_ = nullptr;
      busy_ = false;
    } else if (awaited_) {
      if (!awaited_->Contains(awaitedText_)) {
        awaited_->Clear();
        if (now < busyUntil_) return true;
        engine::Log::Warning("[Kyvo] script: no log line with \"" + awaitedText_ + "\" within a minute");
      }
      awaited_.reset();
      busy_ = false;
    } else if (busyUntilFrame_ > 0) {
      if (frame < busyUntilFrame_) return true;
      busyUntilFrame_ = 0;
      busy_ = false;
    } else {
      if (now < busyUntil_) return true;
      busy_ = false;
    }
  }
  // Instant steps run together; the first step that spans frames stops the batch.
  while (next_ < steps_.size() && !busy_) {
    if (!StartStep(steps_[next_++], now, frame)) return false;
  }
  return busy_ || next_ < steps_.size();
}

}  // namespace app
