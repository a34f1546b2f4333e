#pragma once
// The top of the interface: the manager that the other subsystems reach through the registry to
// show the overlays and pages of the interface scene. It holds the start screen and the update
// page, the on-screen controls of each kind of showroom (swapped when a showroom is entered), slides
// the navigation bar in and out with the car selection, and forwards the controls' commands.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/Manifest.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pack.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/CarSelection.h"
#include "ui/FadeScreen.h"
#include "ui/Loading.h"
#include "ui/Navbar.h"
#include "ui/Page.h"
#include "ui/VIPEntrance.h"

// The controls that belong to one kind of showroom.
struct CameraSet;
class CameraManager;

struct HUDSet {
  Client::Models::Objects::ShowroomType Type = Client::Models::Objects::ShowroomType::none;
  engine::Ref<engine::ui::Button> arButton;  // interactable only while a car is selected
  engine::Ref<engine::GameObject> Sidebar;
  engine::Ref<Kit::UI::Navbar> Navbar;
  engine::Ref<engine::GameObject> other;
  template <typename F>
  void VisitFields(F& f) {
    f("Type", Type)("arButton", arButton)("Sidebar", Sidebar)("Navbar", Navbar)("other", other);
  }
};

class UIManager : public engine::Component {
  ENGINE_COMPONENT(UIManager)
 public:
  using ShowroomType = Client::Models::Objects::ShowroomType;

  // The product's web site (a deployment setting, handed in at start).
  static inline std::string ProductWebsite = "https://www.vellmora.example/";

  engine::Ref<LoadingScreenManager> LoadingManager;
  engine::Ref<StopperController> Stopper;
  engine::Ref<StopperController> AutStopper;
  // The first screen: its control enters the first showroom. Hidden once a showroom stands.
  engine::Ref<Kit::UI::Page> StartScreen;
  // Offers an app update; active only while the installed version is older than the newest.
  engine::Ref<engine::ui::Button> UpdatePage;
  engine::Ref<Kit::UI::FadeScreenController> fadeScreenController;
  std::vector<HUDSet> setPairs;
  // The selection and panorama viewer as the showroom world hands them in.
  CarSelection selection;
  // The VIP room's passcode gate, its screen, and the screen of the VIP video's controls.
  engine::Ref<VIP_Entrance> vipEntrenceLogic;
  engine::Ref<Kit::UI::Page> vipEntrenceUI;
  engine::Ref<Kit::UI::Page> _3dVideo;

  // Bound to the start screen's control: asks the start-up to enter the first showroom.
  void TryEnterShowroom();
  // Where the start-up listens for TryEnterShowroom.
  engine::Event<> OnTryEnterShowroom;

  // Shows the update page leading to the store address, or hides it.
  void SetUpdatePage(bool shown, const std::string& storeUrl);
  const std::string& updateStoreUrl() const { return updateStoreUrl_; }
  // The update page's control: opens the store address in the system browser.
  void OpenStore();

  // The set of the entered showroom (nullptr: none registered for its type).
  const HUDSet* currentSet() const;
  // The current set's navigation bar is sliding.
  bool IsNavbarAnimating() const;

  // Each time a showroom has been entered, with its type.
  void OnMapEnter(ShowroomType type);
  void OnCarSelect();
  void OnCarDeselect();
  void FlashScreen();
  // The screenshot controls: forwarded to the screenshot manager.
  void TakeScreenshot(ShowroomType showroomType, engine::ui::RawImage* preview);
  void SaveScreenshot();
  void ShareScreenshot();
  // Augmented reality for the selected car, through the AR subsystem when one is registered (else
  // the request is only logged). A second start while AR is on is ignored, and leaving does not
  // depend on a car still being selected. However AR ends (also with a showroom change), the AR
  // panel hides and the showroom's controls come back.
  void StartAR();
  void StopAR();
  void ResetAR();
  bool IsAROn() const { return arOn_; }
  // Writes the AR scale into every scale label.
  void SetARScale(const std::string& s);

  // The AR mode panel, the labels that show the AR scale, and the group that AR fades with the
  // device's distance from its rig.
  engine::Ref<Kit::UI::Page> arModePage;
  std::vector<engine::Ref<engine::ui::Text>> arScaleLabel;
  engine::Ref<engine::ui::CanvasGroup> arFadeGroup;

  // Opens the passcode gate; onAuthorized runs once a code is accepted.
  void VIPGate(std::function<void()> onAuthorized);
  // Closes the gate without entering: a code accepted later opens nothing.
  void CloseVIPGate();
  // The VIP video's controls, shown while the video plays.
  void ActiveVideoVIP3DUI();
  void HideVideoVIP3DUI();
  // Bound to the VIP controls: start and leave the video panel. The showroom world listens.
  void VIPEnableVideo() { OnVIPEnableVideo.Invoke(); }
  void VIPDisableVideo() { OnVIPDisableVideo.Invoke(); }
  engine::Event<> OnVIPEnableVideo, OnVIPDisableVideo;

  // On each camera-set change: a set with a blur source hands it to every background-blurring
  // image of the interface, inactive ones too; a set without one changes nothing.
  void UpdateBlurSource(const std::shared_ptr<CameraSet>& set);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  // Hands the source to every translucent image of the loaded interface scenes.
  void ApplyBlurSource();
  engine::Ref<CameraManager> cameras_;
  engine::Ref<engine::ui::TranslucentImageSource> blurSource_;  // the last one handed out
  engine::EventToken cameraSetChanged_ = 0, sceneLoaded_ = 0;
  void OnMapEnter();
  std::string updateStoreUrl_;
  bool startScreenHidden_ = false;
  std::map<ShowroomType, size_t> hudSets_;
  int current_ = -1;
  bool arOn_ = false;
  void OnARLeft();
  engine::EventToken arLeft_ = 0;
};
