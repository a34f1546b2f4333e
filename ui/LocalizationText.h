#pragma once
// A text element that shows the translation of one key and follows every change of language,
// also while it is hidden, so that it is current when it is shown again.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/Text.h"

namespace Kit::UI {

class LocalizationText : public engine::Component {
  ENGINE_COMPONENT(LocalizationText)
 public:
  std::string key;
  engine::Ref<engine::ui::Text> text;
  bool isInit = false;
  // Runs a short time after a translation was written (for layouts that follow the text's size).
  std::function<void()> OnApply;

  // Writes the translation of `key`, or the key in magenta when there is none.
  void UpdateText();
  void ChangeTextKey(const std::string& newKey);
  void OnSizeChanged();

  void OnEnable() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override { f("key", key); }

 private:
  void ScheduleSizeChanged();
  engine::EventToken subscription_ = 0;
};

// Builds a text element on the object showing the translation of `key` (scene builders).
LocalizationText* AddLocalizedText(engine::GameObject* go, const std::string& key, int fontSize,
                                   engine::ui::TextAnchor alignment, engine::Color color = engine::Color::white());

}  // namespace Kit::UI
