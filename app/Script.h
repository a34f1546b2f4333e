#pragma once
// Scripts that drive a headless run, one step per line ('#' starts a comment):
//   wait SECONDS              wait frames N
//   wait log TEXT             until a log line contains TEXT (at most a minute)
//   wait seen TEXT            the same, counting the lines logged since the script was loaded
//   tap X Y                   the pointer moved there, and three frames later pressed and released
//                             (pixels, origin bottom-left)
//   tap object NAME           the same where the active object NAME is on screen (a point a ray from
//                             the camera meets it with no panel over it, or the middle of an
//                             interface element)
//   drag object NAME DX DY [SECONDS]   a drag from there by DX, DY pixels (or shares of the screen);
//                             NAME may hold spaces (a name ending in a number needs SECONDS)
//   drag X1 Y1 X2 Y2 [SECONDS]
//   pinch X Y SCALE [SECONDS] two fingers around X Y spreading (SCALE > 1) or closing
//   twist X Y DEGREES [SECONDS] two fingers around X Y turning (counter-clockwise positive)
//   device X Y Z YAW PITCH [SECONDS]
//                             moves the simulated AR device (metres in the AR session's space,
//                             degrees: turned right, looking below the horizon) along a straight path
//   link URL                  a deep link arriving (as from the system)
//   key NAME                  a key press (a letter, "escape", "return", "space", "f1", ...)
//   text STRING               typed text
//   tap-ui PATH               taps the middle of the first shown interface object whose path in the
//                             tree ends with PATH ("TabButtons/Tab Gallery") once the pointer reaches
//                             it there (no cover over it; at most half a minute)
//   wait ui PATH              until such an object is fully shown (at most a minute)
//   screenshot PATH           a picture of the frame (when the run renders); its path is printed
//   dump-ui PATH              writes the interface tree (as --dump-ui prints it) to PATH
//   step TEXT                 starts a named step: prints "step N: TEXT" and logs it
//   log TEXT                  writes TEXT to the log
//   camera                    logs where the current camera stands and where it looks
//   quit
// Positions may be written as shares of the screen ("50%" of its width or height). Relative paths of
// screenshot and dump-ui steps are taken in the output folder when one is set. Typed text waits for
// the frame after a tap, once the tap has focused its field.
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
    DumpUI,
    TapUI,
    WaitUI,
    Step,
    Log,
    Camera,
    Quit
  };
  Kind kind = Kind::Wait;
  std::vector<float> numbers;
  std::vector<bool> percent;  // numbers written as a share of the screen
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

  // Writes a picture of the frame; true when it was written.
  std::function<bool(const std::string& path)> onScreenshot;
  // Seconds of real time, when the run's frames do not keep real-time pace: a wait then also
  // lasts at least its limit in real time, since the answers it waits for take real time.
  std::function<double()> realClock;
  // The folder relative screenshot and dump paths are taken in (empty: the current folder).
  std::string outputFolder;
  const std::vector<ScriptStep>& steps() const { return steps_; }

 private:
  bool StartStep(const ScriptStep& s, double now, int64_t frame);
  void Click(engine::Vector2 at, int64_t frame);
  // Starts a limit of `seconds` for the running wait; TimedOut tells when it has passed.
  void Limit(double now, double seconds);
  bool TimedOut(double now) const;
  std::string OutputPath(const std::string& path) const;
  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  // The running step (waits and gestures span frames).
  bool busy_ = false;
  double busyUntil_ = 0;
  double realUntil_ = 0;  // the same limit in real time (with a real clock)
  int64_t busyUntilFrame_ = 0;
  bool clickPending_ = false;             // a tap's press and release, due when the frame wait ends
  int64_t pressFrame_ = -1;               // the frame a tap's press was fed before
  std::string awaitedUI_;                 // the interface object a tap-ui or wait ui waits for
  bool tapWhenReached_ = false;
  int stepNumber_ = 0;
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
