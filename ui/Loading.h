#pragma once
// The covers that hide the interface while something loads: the loading screens (artwork per kind of
// showroom, an indicator per kind of progress) and the plain stopper overlays.
#include <functional>
#include <string_view>
#include <vector>

#include "catalogue/Manifest.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Pack.h"
#include "ui/Page.h"

enum class LoadingType { Circular = 0, ProgressBar = 1, CircularLoop = 2, ProgressBarLoop = 3 };
std::string_view ToString(LoadingType t);

// The artwork of one loading screen: a page without behaviour of its own.
class LoadingScreen : public Kit::UI::Page {
  ENGINE_COMPONENT(LoadingScreen)
};

struct LoadingScreenData {
  engine::Ref<LoadingScreen> loadingScreen;
  Client::Models::Objects::ShowroomType type = Client::Models::Objects::ShowroomType::none;
  template <typename F>
  void VisitFields(F& f) {
    f("loadingScreen", loadingScreen)("type", type);
  }
};

struct LoadingBar {
  LoadingType type = LoadingType::Circular;
  engine::Ref<engine::ui::ProgressBar> page;
  template <typename F>
  void VisitFields(F& f) {
    f("type", type)("page", page);
  }
};

class LoadingScreenManager : public Kit::UI::Page {
  ENGINE_COMPONENT(LoadingScreenManager)
 public:
  std::vector<LoadingScreenData> screens;
  std::vector<LoadingBar> loadingBars;
  // The chosen entries (nullptr: none).
  const LoadingScreenData* currentScreen() const { return Entry(screens, currentScreen_); }
  const LoadingBar* currentBar() const { return Entry(loadingBars, currentBar_); }

  void Initialize() override;
  // Fades in the screen of the showroom type with the indicator of the loading type; onFade runs
  // once the fade time has passed in real time (the screen then covers everything).
  void ShowLoading(Client::Models::Objects::ShowroomType showroom, LoadingType loading,
                   std::function<void()> onFade = nullptr);
  void HideLoading();
  // Percentage 0..100 on the chosen bar.
  void SetProgress(float progress);
  void VisitFields(engine::Fields& f) override;

 private:
  template <typename V>
  static const typename V::value_type* Entry(const V& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<size_t>(i)] : nullptr;
  }
  void SetScreenActive(bool on);
  void SetBarActive(bool on);
  int currentScreen_ = -1;
  int currentBar_ = -1;
};

// A blocking overlay that fades in and out.
class StopperController : public engine::Component {
  ENGINE_COMPONENT(StopperController)
 public:
  engine::Ref<engine::ui::CanvasGroup> g;
  float t = 0.5f;  // fade time, seconds
  float d = 0.5f;  // wait before fading out, seconds
  engine::Ref<engine::ui::CanvasGroup> detail;
  float detailDelay = 5;

  void Show(bool force);
  void Hide(bool force);
  void Awake() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void StopFades();
};
