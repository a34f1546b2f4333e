#include "ui/LocalizationText.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "ui/LocalizationManager.h"

namespace Kit::UI {

void LocalizationText::OnEnable() {
  auto* manager = LocalizationManager::I();
  if (!isInit) {
    // Without a manager there is nothing to follow yet; the next enable tries again.
    if (!manager) return;
    isInit = true;
    if (!text) text.Reset(GetComponent<engine::ui::Text>());
    engine::Ref<LocalizationText> self(this);
    subscription_ = manager->OnLanguageChanged.Add([self] {
      if (self) self->UpdateText();
    });
    if (!manager->HasLanguage) return;
  }
  UpdateText();
}

void LocalizationText::OnDestroy() {
  if (auto* manager = LocalizationManager::I(); manager && subscription_)
    manager->OnLanguageChanged.Remove(subscription_);
  subscription_ = 0;
}

void LocalizationText::UpdateText() {
  auto* manager = LocalizationManager::I();
  std::optional<std::string> translation = manager ? manager->GetTranslation(key) : std::nullopt;
  std::string shown;
  if (translation) {
    shown = std::move(*translation);
    ScheduleSizeChanged();
  } else {
    shown = "<color=#f0f>" + key + "</color>";
    engine::Log::Warning("[TRANS] - missing key / language - " + key);
  }
  if (auto* t = text.get()) {
    t->SetText(shown);
    if (auto* rt = GetComponent<engine::ui::RectTransform>())
      engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  }
}

void LocalizationText::ChangeTextKey(const std::string& newKey) {
  key = newKey;
  UpdateText();
  ScheduleSizeChanged();
}

void LocalizationText::OnSizeChanged() {
  if (OnApply) OnApply();
}

// The call belongs to this element: it is dropped when the element is destroyed first.
void LocalizationText::ScheduleSizeChanged() {
  engine::Ref<LocalizationText> self(this);
  engine::DelayedCall(0.1f, [self] {
    if (self) self->OnSizeChanged();
  }).SetTarget(this);
}

LocalizationText* AddLocalizedText(engine::GameObject* go, const std::string& key, int fontSize,
                                   engine::ui::TextAnchor alignment, engine::Color color) {
  // The key is set before the element is first enabled, which is when it looks its text up.
  const bool active = go->activeSelf();
  go->SetActive(false);
  auto* text = go->AddComponent<engine::ui::Text>();
  text->SetFontSize(fontSize);
  text->SetAlignment(alignment);
  text->SetColor(color);
  text->raycastTarget = false;
  auto* label = go->AddComponent<LocalizationText>();
  label->key = key;
  label->text.Reset(text);
  go->SetActive(active);
  return label;
}

}  // namespace Kit::UI
