/*
 * Drives the interface from events: showroom entry, camera-set changes, scene loads, car selection
 * and the end of AR lead to methods that show or hide objects. Start must run first, since it
 * subscribes to the start-up stage and the camera manager and indexes setPairs by showroom type.
 * After that current_ decides which set of controls the selection and AR methods act on, and arOn_
 * blocks a second AR start. Object references are tested before use, so an unset piece is skipped.
 */
#include "ui/UIManager.h"

#include "core/ARControl.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/CameraSet.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/os/Browser.h"
#include "platform/text/TextFormat.h"
#include "platform/ui/Pack.h"
#include "ui/ScreenshotManager.h"

using Client::Models::Objects::ToString;

void UIManager::Awake() { Base::InstanceManifest::Register(this); }

void UIManager::Start() {
  // The callbacks below capture this reference instead of the raw pointer and test it first,
  // because OnDestroy does not withdraw the stage callback or the button listener.
  engine::Ref<UIManager> self(this);
  Base::InitManager<Client::Stage>::AddFunction(
      [self] {
        if (self) self->OnMapEnter();
      },
      Client::Stage::OnMapEnter);
  if (auto* button = UpdatePage.get()) {
    button->onClick.AddListener([self] {
      if (self) self->OpenStore();
    });
  }
  // Each showroom type has at most one set: the first listed.
  hudSets_.clear();
  // emplace leaves an existing key alone, so types A, B, A at positions 0, 1, 2 give A to 0 and B
  // to 1. Positions are stored, so reordering setPairs after Start would make the index wrong.
  for (size_t i = 0; i < setPairs.size(); ++i) hudSets_.emplace(setPairs[i].Type, i);
  // Before the first entry the first listed set counts as current, so OnMapEnter with a type
  // switches that one off.
  if (!setPairs.empty()) current_ = 0;
  if (auto* cameras = Base::InstanceManifest::GetInstance<CameraManager>()) {
    cameras_.Reset(cameras);
    cameraSetChanged_ = cameras->OnCameraSetChanged.Add([self](const std::shared_ptr<CameraSet>& set) {
      if (self) self->UpdateBlurSource(set);
    });
    // The showroom set may have become current before this interface was loaded, and interface
    // scenes loaded later (the configurator's) take the source handed out last.
    UpdateBlurSource(cameras->CurrentSet());
    sceneLoaded_ = engine::SceneManager::sceneLoaded.Add([self](engine::Scene*, engine::LoadSceneMode) {
      if (self) self->ApplyBlurSource();
    });
  }
}

void UIManager::OnDestroy() {
  if (auto* cameras = cameras_.get()) cameras->OnCameraSetChanged.Remove(cameraSetChanged_);
  if (sceneLoaded_) engine::SceneManager::sceneLoaded.Remove(sceneLoaded_);
  cameraSetChanged_ = sceneLoaded_ = 0;
}

void UIManager::UpdateBlurSource(const std::shared_ptr<CameraSet>& set) {
  auto* source = set ? dynamic_cast<engine::ui::TranslucentImageSource*>(set->TransImgSource.get()) : nullptr;
  // The cast yields null for an unset source as well as for one of another type; in both cases
  // blurSource_ keeps its earlier value for scenes loaded later.
  if (!source) return;
  blurSource_.Reset(source);
  ApplyBlurSource();
}

void UIManager::ApplyBlurSource() {
  auto* source = blurSource_.get();
  if (!source) return;
  for (auto* image : engine::SceneManager::FindObjectsOfType<engine::ui::TranslucentImage>(true))
    image->source.Reset(source);
}

void UIManager::TryEnterShowroom() { OnTryEnterShowroom.Invoke(); }

void UIManager::SetUpdatePage(bool shown, const std::string& storeUrl) {
  updateStoreUrl_ = storeUrl;
  if (auto* button = UpdatePage.get()) button->gameObject()->SetActive(shown);
}

void UIManager::OpenStore() { engine::os::OpenURL(updateStoreUrl_); }

void UIManager::OnMapEnter() {
  // The stage callback acts once: the flag is set even when no start screen is assigned, and later
  // calls return here.
  if (startScreenHidden_) return;
  if (auto* start = StartScreen.get()) start->HideInstantly();
  startScreenHidden_ = true;
}

// Points into setPairs, so the result must not be kept across a change to that vector. A current_
// of -1, or one past the end, gives nullptr.
const HUDSet* UIManager::currentSet() const {
  return current_ >= 0 && current_ < static_cast<int>(setPairs.size()) ? &setPairs[static_cast<size_t>(current_)]
                                                                       : nullptr;
}

bool UIManager::IsNavbarAnimating() const {
  const HUDSet* set = currentSet();
  return set && set->Navbar && set->Navbar->isMoving();
}

void UIManager::OnMapEnter(ShowroomType type) {
  engine::Log::Info(engine::text::Format("[ASP] hudtype: {0}", ToString(type)));
  auto found = hudSets_.find(type);
  if (found == hudSets_.end()) engine::Log::Error(engine::text::Format("No registered HUDSet for {0}", ToString(type)));
  // The old set goes off before the new one comes on: on re-entering the same type both are the
  // same set, and the reverse order would leave its controls hidden. The navigation bar stays in
  // until OnCarSelect lets it peek.
  if (const HUDSet* old = currentSet()) {
    if (old->Navbar) old->Navbar->HideNav();
    if (old->Sidebar) old->Sidebar->SetActive(false);
    if (old->other) old->other->SetActive(false);
  }
  // An unregistered type ends with -1, so no controls show and the selection methods find no set
  // until a registered type is entered.
  current_ = found == hudSets_.end() ? -1 : static_cast<int>(found->second);
  if (const HUDSet* now = currentSet()) {
    if (now->Sidebar) now->Sidebar->SetActive(true);
    if (now->other) now->other->SetActive(true);
  }
}

void UIManager::OnCarSelect() {
  // A car selected from outside while AR is on (a deep link) ends AR first.
  if (arOn_) StopAR();
  const HUDSet* set = currentSet();
  if (!set) return;
  if (set->Navbar) set->Navbar->Peek();
  if (set->arButton) set->arButton->SetInteractable(true);
}

void UIManager::OnCarDeselect() {
  const HUDSet* set = currentSet();
  if (!set) return;
  if (set->Navbar) set->Navbar->HideNav();
  if (set->arButton) set->arButton->SetInteractable(false);
}

void UIManager::FlashScreen() {
  if (auto* fade = fadeScreenController.get()) fade->Fade(nullptr);
}

void UIManager::TakeScreenshot(ShowroomType showroomType, engine::ui::RawImage* preview) {
  if (auto* shots = Platform::P::ScreenshotManager()) shots->TakePhoto(showroomType, preview, nullptr);
}

void UIManager::SaveScreenshot() {
  if (auto* shots = Platform::P::ScreenshotManager()) shots->SaveCurrentImage();
}

void UIManager::ShareScreenshot() {
  if (auto* shots = Platform::P::ScreenshotManager()) shots->ShareCurrentImage();
}

void UIManager::StartAR() {
  if (arOn_) return;
  Client::Car* car = selection.car();
  if (!car) return;
  engine::Log::Info("[AR] start requested for " + car->ID());
  Client::ARControl* control = Client::ARControl::Find();
  // A refusal by the subsystem returns with arOn_ still false, so another start can be tried. With
  // no subsystem arOn_ is set, but the screen is left as it was.
  if (control && !control->EnterAR(car->gameObject(), Client::ARControl::ReturnTo::Showroom)) return;
  arOn_ = true;
  if (!control) return;
  engine::Ref<UIManager> self(this);
  arLeft_ = control->OnARLeft.Add([self] {
    if (self) self->OnARLeft();
  });
  // The showroom's controls make way for the AR panel.
  if (const HUDSet* set = currentSet()) {
    if (set->Navbar) set->Navbar->HideNav();
    if (set->Sidebar) set->Sidebar->SetActive(false);
    if (set->other) set->other->SetActive(false);
  }
  if (auto* page = arModePage.get()) page->Show();
}

void UIManager::StopAR() {
  if (!arOn_) return;
  engine::Log::Info("[AR] stop requested");
  // While the subsystem is in AR, arOn_ stays set until OnARLeft clears it, since that method
  // returns early without the flag and would not restore the controls.
  if (Client::ARControl* control = Client::ARControl::Find(); control && control->InAR()) control->LeaveAR();
  else arOn_ = false;
}

void UIManager::ResetAR() {
  if (Client::ARControl* control = Client::ARControl::Find()) control->ResetAR();
}

void UIManager::OnARLeft() {
  // Dropping the subscription here pairs with the one StartAR adds, so a later session is not
  // reported twice.
  if (Client::ARControl* control = Client::ARControl::Find()) control->OnARLeft.Remove(arLeft_);
  arLeft_ = 0;
  if (!arOn_) return;
  arOn_ = false;
  if (auto* page = arModePage.get()) page->Hide();
  if (const HUDSet* set = currentSet()) {
    if (set->Sidebar) set->Sidebar->SetActive(true);
    if (set->other) set->other->SetActive(true);
    if (set->Navbar && selection.car()) set->Navbar->Peek();
  }
}

void UIManager::SetARScale(const std::string& s) {
  for (auto& label : arScaleLabel)
    if (auto* text = label.get()) text->SetText(s);
}

void UIManager::VIPGate(std::function<void()> onAuthorized) {
  if (auto* gate = vipEntrenceLogic.get()) gate->OnAuthorized = std::move(onAuthorized);
  if (auto* page = vipEntrenceUI.get()) page->Show();
}

void UIManager::CloseVIPGate() {
  if (auto* gate = vipEntrenceLogic.get()) gate->OnAuthorized = nullptr;
  if (auto* page = vipEntrenceUI.get()) page->Hide();
}

void UIManager::ActiveVideoVIP3DUI() {
  if (auto* page = _3dVideo.get()) page->Show();
}

void UIManager::HideVideoVIP3DUI() {
  if (auto* page = _3dVideo.get()) page->Hide();
}

void UIManager::VisitFields(engine::Fields& f) {
  f("LoadingManager", LoadingManager)("Stopper", Stopper)("AutStopper", AutStopper)("StartScreen", StartScreen)(
      "UpdatePage", UpdatePage)("fadeScreenController", fadeScreenController)("setPairs", setPairs)(
      "arModePage", arModePage)("arScaleLabel", arScaleLabel)("arFadeGroup", arFadeGroup)(
      "vipEntrenceLogic", vipEntrenceLogic)("vipEntrenceUI", vipEntrenceUI)("_3dVideo", _3dVideo);
}
