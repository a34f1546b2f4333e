#include "ui/UIManager.h"

#include "core/Hub.h"
#include "core/InitManager.h"
#include "platform/core/GameObject.h"
#include "platform/os/Browser.h"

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

void UIManager::VisitFields(engine::Fields& f) {
  f("LoadingManager", LoadingManager)("Stopper", Stopper)("AutStopper", AutStopper)("StartScreen", StartScreen)(
      "UpdatePage", UpdatePage);
}
