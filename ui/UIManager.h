#pragma once
// The top of the interface: the manager that the other subsystems reach through the registry to
// show the overlays and pages of the interface scene. This part holds the overlays, the start
// screen and the update page; the rest of the manager joins it later.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/Controls.h"
#include "ui/Loading.h"
#include "ui/Page.h"

class UIManager : public engine::Component {
  ENGINE_COMPONENT(UIManager)
 public:
  engine::Ref<LoadingScreenManager> LoadingManager;
  engine::Ref<StopperController> Stopper;
  engine::Ref<StopperController> AutStopper;
  // The first screen: its control enters the first showroom. Hidden once a showroom stands.
  engine::Ref<Kit::UI::Page> StartScreen;
  // Offers an app update; active only while the installed version is older than the newest.
  engine::Ref<engine::ui::Button> UpdatePage;

  // Bound to the start screen's control: asks the start-up to enter the first showroom.
  void TryEnterShowroom();
  // Where the start-up listens for TryEnterShowroom.
  engine::Event<> OnTryEnterShowroom;

  // Shows the update page leading to the store address, or hides it.
  void SetUpdatePage(bool shown, const std::string& storeUrl);
  const std::string& updateStoreUrl() const { return updateStoreUrl_; }
  // The update page's control: opens the store address in the system browser.
  void OpenStore();

  void Awake() override;
  void Start() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void OnMapEnter();
  std::string updateStoreUrl_;
  bool startScreenHidden_ = false;
};
