/*
 * Steps the renderer between quality tiers according to the measured frame rate. Stage callbacks
 * registered at creation apply the first tier and switch measuring on and off with the map. While
 * active, each frame is counted, each finished interval becomes a frame rate, and the evaluation
 * compares it with the current tier's target. Automatic steps, manual steps and the user's choice
 * all end in ApplyTier, which resets the tier's samples, writes the quality settings and holds
 * camera input until a delayed call releases it. Tiers are handled by their address in the list,
 * so the list must not be resized while a pointer into it is in use.
 */
#include "perf/PerformanceManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/InputManager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Text.h"

namespace Platform {

using engine::QualitySettings;
using Stages = Base::InitManager<Client::Stage>;

std::string ToString(TextureQualityLevel level) {
  switch (level) {
    case TextureQualityLevel::Full: return "Full";
    case TextureQualityLevel::Half: return "Half";
    case TextureQualityLevel::Quarter: return "Quarter";
    case TextureQualityLevel::Eighth: return "Eighth";
  }
  return "Full";
}

// LastFPS, PerformanceSamples, MeasurementSessions and Index are left out because they are
// run-time state that the manager fills in.
void PerformanceTier::VisitFields(engine::Fields& f) {
  f("Name", Name)("TargetFPS", TargetFPS)("Resolution", Resolution)("MSAA", MSAA)("VSync", VSync)("FXAA", FXAA)(
      "ColorGrading", ColorGrading)("Bloom", Bloom)("MotionBlur", MotionBlur)("TranslucentSource", TranslucentSource)(
      "TextureQuality", TextureQuality)("Anisotropic", Anisotropic)("Shadows", Shadows)("ShadowMapSize", ShadowMapSize)("LocalLights", LocalLights)(
      "localizationKey", localizationKey);
}

void PerformanceManager::VisitFields(engine::Fields& f) {
  f("samplesCountPerTier", samplesCountPerTier)("maximalMeasureSessions", maximalMeasureSessions)(
      "updateInterval", updateInterval)("tiers", tiers)("defaultTierIndex", defaultTierIndex)(
      "MaxFrameRate", MaxFrameRate)("MinFrameRate", MinFrameRate)("MinScreenHeight", MinScreenHeight)(
      "translucentSource", translucentSource)("perfText", perfText)("tierText", tierText);
}

void PerformanceManager::Awake() {
  Base::InstanceManifest::Register(this);
  for (size_t i = 0; i < tiers.size(); ++i) tiers[i].Index = static_cast<int>(i);
  isActive_ = false;
  // This starting size is the fixed base for ScaleResolution, so repeated tier changes never scale
  // an already scaled size.
  resOnStartW_ = engine::Screen::width;
  resOnStartH_ = engine::Screen::height;
  QualitySettings::targetFrameRate = 60;
  engine::Ref<PerformanceManager> self(this);
  enterToken_ = Stages::AddFunction(
      [self] {
        if (self) self->Activate();
      },
      Client::Stage::OnMapEnter);
  exitToken_ = Stages::AddFunction(
      [self] {
        if (self) self->Disable();
      },
      Client::Stage::OnMapExit);
  // The first tier waits for this stage; until then the current index is -1 and Evaluate does
  // nothing.
  Stages::AddFunction(
      [self] {
        if (self) self->ApplyDefaultTier();
      },
      Client::Stage::OnStart);
}

void PerformanceManager::OnDestroy() {
  Stages::RemoveFunction(enterToken_, Client::Stage::OnMapEnter);
  Stages::RemoveFunction(exitToken_, Client::Stage::OnMapExit);
  // Killing the delayed call also drops the input release it would have made, so the hold is
  // released directly afterwards.
  postApply_.Kill();
  SetInputPaused(false);
}

void PerformanceManager::ApplyDefaultTier() {
  const int count = static_cast<int>(tiers.size());
  // The user's earlier choice wins over the scene's default when it still names a tier.
  auto& prefs = engine::Preferences::Shared();
  if (prefs.Has(tierKey)) {
    // The fallback of -1 fails the range check below, so an unusable value ends in the default
    // tier. With three tiers, 0 to 2 are accepted.
    const int stored = prefs.GetInt(tierKey, -1);
    if (stored >= 0 && stored < count) {
      ApplyTier(&tiers[static_cast<size_t>(stored)], stored, true);
      return;
    }
    engine::Log::Warning(fmt::format("[PERF] the stored tier {} is not one of the {} tiers; the default is used",
                                     prefs.GetString(tierKey, std::to_string(stored)), count));
  }
  // With an empty list or a bad default no tier is applied, and the settings stay as they are.
  if (defaultTierIndex < 0 || defaultTierIndex >= count) return;
  ApplyTier(&tiers[static_cast<size_t>(defaultTierIndex)], defaultTierIndex, true);
}

void PerformanceManager::SetAutomaticPerformance(bool on) {
  automatic_ = on;
  if (on) Activate();
  else isActive_ = false;
}

void PerformanceManager::Activate() {
  // A second call while measuring must not restart the interval, or its frames would be lost.
  if (!automatic_ || isActive_) return;
  lastInterval_ = engine::Time::realtimeSinceStartup;
  // The frames counted before this start belong to no interval of it.
  frames_ = 0;
  isActive_ = true;
  engine::Log::Info("[PERF] AUTO DETECTION STARTED");
}

// Leaves automatic_ set, so the next map entry starts measuring again.
void PerformanceManager::Disable() { isActive_ = false; }

void PerformanceManager::Update() {
  if (!isActive_) return;
  ++frames_;
  const double now = engine::Time::realtimeSinceStartup;
  if (now < lastInterval_ + updateInterval) return;
  // Divides by the time really elapsed, as the interval ends on the first frame past its limit: 90
  // frames in 2.25 seconds give 40.
  fps_ = static_cast<float>(frames_ / (now - lastInterval_));
  frames_ = 0;
  lastInterval_ = now;
  Evaluate();
}

// With the bounds 1 and 60, 30 gives 29/59 = 0.492 and 45 gives 0.746. Rates above 60 all give 1,
// so they cannot be told apart.
float PerformanceManager::GetPerformance(float f) const {
  const float range = MaxFrameRate - MinFrameRate;
  if (!(std::abs(range) > 0)) return f >= MinFrameRate ? 1.0f : 0.0f;
  return std::clamp((f - MinFrameRate) / range, 0.0f, 1.0f);
}

const PerformanceTier* PerformanceManager::CurrentTier() const {
  if (currTierIndex_ < 0 || currTierIndex_ >= static_cast<int>(tiers.size())) return nullptr;
  return &tiers[static_cast<size_t>(currTierIndex_)];
}

void PerformanceManager::Evaluate() {
  if (!CurrentTier()) return;
  PerformanceTier& tier = tiers[static_cast<size_t>(currTierIndex_)];
  const float performance = GetPerformance(fps_);
  const float target = GetPerformance(static_cast<float>(tier.TargetFPS));
  const std::string line = fmt::format("P:{:.3f} / T:{:.3f} / ({})", performance, target, tier.PerformanceSamples);
  engine::Log::Info("[PERF] " + line);
  if (auto* t = perfText.get()) t->SetText(line);
  tier.LastFPS = fps_;
  tier.PerformanceSamples++;
  // With a count of 6, the first five samples only get recorded. From the sixth on, every interval
  // decides by its own latest rate, not by an average, until a tier change resets the count.
  if (tier.PerformanceSamples < samplesCountPerTier) return;
  const int index = currTierIndex_;
  if (performance < target) {
    // Too slow for this tier: one down, or stay in the cheapest (never up from a miss).
    if (index > 0) ApplyTier(&tiers[static_cast<size_t>(index - 1)], index - 1, false);
    return;
  }
  if (index + 1 >= static_cast<int>(tiers.size())) return;
  const PerformanceTier& next = tiers[static_cast<size_t>(index + 1)];
  // A step up is refused only when the rate does not beat the next tier's target and that tier has
  // used up its sessions. At 40 frames a second in a 30 tier, a 45 tier is still tried until it
  // has been applied maximalMeasureSessions times, which ends the swinging between two tiers. A
  // next target at MaxFrameRate scores 1, which the clamped rate cannot exceed, so such a tier
  // depends on its sessions alone.
  if (performance <= GetPerformance(static_cast<float>(next.TargetFPS)) &&
      next.MeasurementSessions >= maximalMeasureSessions) {
    return;
  }
  ApplyTier(&tiers[static_cast<size_t>(index + 1)], index + 1, false);
}

void PerformanceManager::SetTier(int index) {
  if (index < 0 || index >= static_cast<int>(tiers.size())) {
    engine::Log::Warning(fmt::format("[PERF] there is no tier {} (the list has {})", index, tiers.size()));
    return;
  }
  ApplyTier(&tiers[static_cast<size_t>(index)], index, false);
  auto& prefs = engine::Preferences::Shared();
  // Stored even when the tier was already current. Automatic steps, TierUp and TierDown bypass
  // this, so they never replace the user's choice.
  prefs.SetInt(tierKey, index);
  prefs.Save();
}

void PerformanceManager::TierUp() {
  const int next = currTierIndex_ + 1;
  if (next < 0 || next >= static_cast<int>(tiers.size())) return;
  ApplyTier(&tiers[static_cast<size_t>(next)], next, false);
}

void PerformanceManager::TierDown() {
  const int previous = currTierIndex_ - 1;
  if (previous < 0 || previous >= static_cast<int>(tiers.size())) return;
  ApplyTier(&tiers[static_cast<size_t>(previous)], previous, false);
}

void PerformanceManager::ApplyTier(const PerformanceTier* tier, int newIndex, bool force) {
  if (!tier) return;
  // Compares addresses, not contents: a copy of a listed tier is refused below, while a listed
  // tier passed with the wrong index gets its own index.
  if (newIndex < 0 || newIndex >= static_cast<int>(tiers.size()) || &tiers[static_cast<size_t>(newIndex)] != tier) {
    // A tier from outside the list, or an index that does not name it: apply it as given, but
    // keep the recorded index inside the list.
    auto it = std::find_if(tiers.begin(), tiers.end(), [&](const PerformanceTier& t) { return &t == tier; });
    if (it == tiers.end()) {
      engine::Log::Warning("[PERF] the tier " + tier->Name + " is not one of the manager's tiers");
      return;
    }
    newIndex = static_cast<int>(it - tiers.begin());
  }
  if (!force && newIndex == currTierIndex_) return;
  // Raised before the index and settings change, so listeners still see the old tier;
  // OnTierChanged follows once the new settings are written.
  OnTierPreApplied.Invoke();
  SetInputPaused(true);
  engine::Log::Info("[PERF] <b>" + tier->Name + "</b>");
  currTierIndex_ = newIndex;
  PerformanceTier& t = tiers[static_cast<size_t>(newIndex)];
  t.PerformanceSamples = 0;
  // Counts every application, manual ones included; Evaluate reads it to limit retries of a tier.
  t.MeasurementSessions++;

  QualitySettings::colorGrading = t.ColorGrading;
  QualitySettings::fxaa = t.FXAA;
  QualitySettings::bloom = t.Bloom;
  QualitySettings::motionBlur = t.MotionBlur;
  QualitySettings::antiAliasing = t.MSAA;
  QualitySettings::masterTextureLimit = std::clamp(static_cast<int>(t.TextureQuality), 0, 3);
  QualitySettings::anisotropicFiltering = t.Anisotropic;
  QualitySettings::vSyncCount = std::clamp(t.VSync, 0, 4);
  QualitySettings::shadows = t.Shadows;
  QualitySettings::shadowMapSize = std::max(0, t.ShadowMapSize);
  QualitySettings::localLights = t.LocalLights;
  QualitySettings::translucentSource = t.TranslucentSource;
  if (auto* source = translucentSource.get()) source->SetEnabled(t.TranslucentSource);
  ScaleResolution(t.Resolution);
  if (auto* text = tierText.get()) text->SetText(t.Name);
  OnTierChanged.Invoke(newIndex);

  // Without this, changes at 0 and 0.6 seconds would release input at 1.0, in the middle of the
  // second change, instead of once at 1.6.
  postApply_.Kill();
  engine::Ref<PerformanceManager> self(this);
  postApply_ = engine::DelayedCall(
                   1.0f,
                   [self] {
                     if (!self) return;
                     self->SetInputPaused(false);
                     self->OnTierPostApplied.Invoke();
                   },
                   true)
                   .SetTarget(this);
}

void PerformanceManager::ScaleResolution(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float h0 = static_cast<float>(std::max(1, resOnStartH_));
  // For a 1280 by 720 start and a minimum of 180, t = 0.5 gives a height of 450, a width of 800
  // and a scale of 0.625. If the minimum exceeds the starting height, the scale is clamped to 1.
  const float height = static_cast<float>(MinScreenHeight) + (h0 - static_cast<float>(MinScreenHeight)) * t;
  const float width = height / h0 * static_cast<float>(resOnStartW_);
  scaledWidth_ = static_cast<int>(width);
  scaledHeight_ = static_cast<int>(height);
  // The 3D view renders at the share of the starting height; the screen (and with it the
  // interface) keeps its size, so text and panels stay sharp.
  QualitySettings::resolutionScale = std::clamp(static_cast<float>(scaledHeight_) / h0, 0.0f, 1.0f);
}

void PerformanceManager::ForceFPS(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float low = MinFrameRate + 8.0f;
  // With the bounds 1 and 60, t runs from 9 to 60, and 0.5 gives 34.5, cut to 34. Tiers do not
  // write this setting, so it outlasts tier changes.
  QualitySettings::targetFrameRate = static_cast<int>(low + (MaxFrameRate - low) * t);
}

void PerformanceManager::ForceMSAA(const std::string& s) {
  int samples = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, samples);
  // The whole text must be a number: an empty string or "4x" is ignored silently, while "3" gets
  // the warning. An accepted count lasts until the next tier is applied.
  if (ec != std::errc() || ptr != end) return;
  if (samples != 0 && samples != 1 && samples != 2 && samples != 4 && samples != 8) {
    engine::Log::Warning(fmt::format("[PERF] {} anti-aliasing samples are not supported (0, 1, 2, 4 or 8)", samples));
    return;
  }
  QualitySettings::antiAliasing = samples;
}

void PerformanceManager::SetInputPaused(bool paused) {
  // Passes on changes only, so a burst of tier changes places one hold and needs one release.
  if (inputPaused_ == paused) return;
  inputPaused_ = paused;
  if (auto* input = Base::InstanceManifest::GetInstance<::InputManager>()) input->SetPaused(paused);
}

}  // namespace Platform
