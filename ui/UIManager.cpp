#include "ui/UIManager.h"

#include "core/Hub.h"
#include "core/InitManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/os/Browser.h"
#include "platform/text/TextFormat.h"
#include "ui/ScreenshotManager.h"

using Client::Models::Objects::ToString;

void UIManager::Awake() { Base::InstanceManifest::Register(this); }

void UIManager::Start() {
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
  for (size_t i = 0; i < setPairs.size(); ++i) hudSets_.emplace(setPairs[i].Type, i);
  if (!setPairs.empty()) current_ = 0;
}

void UIManager::TryEnterShowroom() { OnTryEnterShowroom.Invoke(); }

void UIManager::SetUpdatePage(bool shown, const std::string& storeUrl) {
  updateStoreUrl_ = storeUrl;
  if (auto* button = UpdatePage.get()) button->gameObject()->SetActive(shown);
}

void UIManager::OpenStore() { engine::os::OpenURL(updateStoreUrl_); }

void UIManager::OnMapEnter() {
  if (startScreenHidden_) return;
  if (auto* start = StartScreen.get()) start->HideInstantly();
  startScreenHidden_ = true;
}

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
  if (const HUDSet* old = currentSet()) {
    if (old->Navbar) old->Navbar->HideNav();
    if (old->Sidebar) old->Sidebar->SetActive(false);
    if (old->other) old->other->SetActive(false);
  }
  current_ = found == hudSets_.end() ? -1 : static_cast<int>(found->second);
  if (const HUDSet* now = currentSet()) {
    if (now->Sidebar) now->Sidebar->SetActive(true);
    if (now->other) now->other->SetActive(true);
  }
}

void UIManager::OnCarSelect() {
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
  if (!selection.car()) return;
  arOn_ = true;
  engine::Log::Info("[AR] start requested for " + selection.car()->ID());
}

void UIManager::StopAR() {
  if (!arOn_) return;
  arOn_ = false;
  engine::Log::Info("[AR] stop requested");
}

void UIManager::VisitFields(engine::Fields& f) {
  f("LoadingManager", LoadingManager)("Stopper", Stopper)("AutStopper", AutStopper)("StartScreen", StartScreen)(
      "UpdatePage", UpdatePage)("fadeScreenController", fadeScreenController)("setPairs", setPairs);
}
