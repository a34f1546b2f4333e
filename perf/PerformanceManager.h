#pragma once
// Quality tiers chosen by the measured frame rate. The manager holds the ordered tier list
// (cheapest first), applies one at start (the user's stored choice when there is one), and while a
// showroom is entered with automatic mode on it counts frames, turns each interval into a frame
// rate and, after enough samples in a tier, steps one tier down when the device misses the tier's
// target or one tier up when it may afford more.
//
// Applying a tier writes the engine's quality settings (which the renderer follows), raises
// OnTierPreApplied, and one second after the last of a burst of applications OnTierPostApplied.
// Camera input is held off from the first to the second under the manager's own hold, so a mode
// that holds input off (augmented reality, the VIP video) keeps it off.
#include <string>
#include <vector>

#include "perf/PerformanceTier.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/tween/Tween.h"

namespace engine::ui {
class Text;
}

namespace Platform {

class PerformanceManager : public engine::Component {
  ENGINE_COMPONENT(PerformanceManager)
 public:
  // Preference key of the tier the user chose.
  static constexpr const char* tierKey = "performanceTier";
  static constexpr const char* autoTierKey = "autoPerformance";  // not used

  // Scene values.
  int samplesCountPerTier = 6;
  int maximalMeasureSessions = 6;
  float updateInterval = 2.0f;
  std::vector<PerformanceTier> tiers;
  int defaultTierIndex = 0;
  float MaxFrameRate = 60.0f;
  float MinFrameRate = 1.0f;
  int MinScreenHeight = 400;
  // The component whose blurred copy of the 3D view backs the interface's translucent panels.
  engine::Ref<engine::Component> translucentSource;
  engine::Ref<engine::ui::Text> perfText;  // the measurement line
  engine::Ref<engine::ui::Text> tierText;  // the current tier's name

  engine::Event<> OnTierPreApplied;
  engine::Event<> OnTierPostApplied;
  // Raised after a tier was applied, with its index (the settings tab follows the current tier).
  engine::Event<int> OnTierChanged;

  // Automatic stepping: off at start. Switching it off also stops a running measurement.
  bool AutomaticPerformance() const { return automatic_; }
  void SetAutomaticPerformance(bool on);
  bool isActive() const { return isActive_; }

  void Activate();
  void Disable();
  // The user's choice: applies the tier (unless it is current) and stores the index. An index
  // outside the list is refused with a warning.
  void SetTier(int index);
  void TierUp();
  void TierDown();
  // Applies `tier` as the tier at `newIndex`; without force nothing happens when it is current.
  void ApplyTier(const PerformanceTier* tier, int newIndex, bool force);
  void ScaleResolution(float t);
  int GetCurrentTier() const { return currTierIndex_; }
  const PerformanceTier* CurrentTier() const;
  void ForceFPS(float t);
  // Sets the anti-aliasing sample count from a control's text: 0, 1, 2, 4 or 8.
  void ForceMSAA(const std::string& s);
  // (f - MinFrameRate) / (MaxFrameRate - MinFrameRate) clamped to 0..1; 0 or 1 when the range is
  // empty (below or from its bound).
  float GetPerformance(float f) const;

  // The last measured frame rate and the resolution ScaleResolution last asked for.
  float fps() const { return fps_; }
  int scaledWidth() const { return scaledWidth_; }
  int scaledHeight() const { return scaledHeight_; }
  // The screen at creation (width, height in pixels).
  int startWidth() const { return resOnStartW_; }
  int startHeight() const { return resOnStartH_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void ApplyDefaultTier();
  void Evaluate();
  void SetInputPaused(bool paused);

  bool automatic_ = false;
  bool isActive_ = false;
  int resOnStartW_ = 0, resOnStartH_ = 0;
  int currTierIndex_ = -1;
  double lastInterval_ = 0;
  int frames_ = 0;
  float fps_ = 0;
  int scaledWidth_ = 0, scaledHeight_ = 0;
  bool inputPaused_ = false;
  engine::Tween postApply_;
  engine::EventToken enterToken_ = 0, exitToken_ = 0;
};

}  // namespace Platform
