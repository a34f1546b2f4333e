#pragma once
// Scripts that drive a headless run, one step per line ('#' starts a comment):
//   wait SECONDS              wait frames N
//   wait log TEXT             until a log line contains TEXT (at most a minute)
//   wait seen TEXT            the same, counting the lines logged since the script was loaded
//   tap X Y                   the pointer moved there, and three frames later pressed and released
//                             (pixels, origin bottom-left)
//   tap object NAME           the same where the active object NAME is on screen (a point a ray from
//                             the camera meets it, or the middle of an interface element)
//   drag object NAME DX DY [SECONDS]   a drag from there by DX, DY pixels
//   drag X1 Y1 X2 Y2 [SECONDS]
//   pinch X Y SCALE [SECONDS] two fingers around X Y spreading (SCALE > 1) or closing
//   twist X Y DEGREES [SECONDS] two fingers around X Y turning (counter-clockwise positive)
//   device X Y Z YAW PITCH [SECONDS]
//                             moves the simulated AR device (metres in the AR session's space,
//                             degrees: turned right, looking below the horizon) along a straight path
//   link URL                  a deep link arriving (as from the system)
//   key NAME                  a key press (a letter, "escape", "return", "space", "f1", ...)
//   text STRING               typed text
//   screenshot PATH           a picture of the frame (when the run renders)
//   log TEXT                  writes TEXT to the log
//   camera                    logs where the current camera stands and where it looks
//   quit
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/math/Math.h"

namespace app {

struct ScriptStep {
  enum class Kind {
    Wait,
    WaitFrames,
    WaitLog,
    WaitSeen,
    Tap,
    TapObject,
    DragObject,
    Drag,
    Pinch,
    Twist,
    Device,
    Link,
    Key,
    Text,
    Screenshot,
    Log,
    Camera,
    Quit
  };
  Kind kind = Kind::Wait;
  std::vector<float> numbers;
  std::string text;
  int line = 0;
};

class Script {
 public:
  // Reads a script; false with a logged reason (and no steps) when a line cannot be read.
  bool Load(const std::string& path);
  bool Parse(const std::string& text, const std::string& name = "script");

  // Called once before every frame with the time since the run started; feeds the input of the
  // steps that are due. Returns false once the script has finished (after a quit or its last step).
  bool BeforeFrame(double now, int64_t frame);

  std::function<void(const std::string& path)> onScreenshot;
  const std::vector<ScriptStep>& steps() const { return steps_; }

 private:
  bool StartStep(const ScriptStep& s, double now, int64_t frame);
  void Click(engine::Vector2 at, int64_t frame);
  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  // The running step (waits and gestures span frames).
  bool busy_ = false;
  double busyUntil_ = 0;
  int64_t busyUntilFrame_ = 0;
  bool clickPending_ = false;             // a tap's press and release, due when the frame wait ends
  std::function<void(double t)> motion_;  // t in [0, 1]
  double motionStart_ = 0, motionLength_ = 0;
  bool quit_ = false;
  // The lines logged since a wait for a log line began, and what it waits for.
  std::unique_ptr<engine::LogCapture> awaited_;
  // Every line logged since the script was loaded (for the waits that look back).
  std::unique_ptr<engine::LogCapture> seen_;
  bool lookBack_ = false;
  std::string awaitedText_;
};

}  // namespace app
