/*
 * Declares the entry field, its settings and its three events. The selection callbacks drive the
 * focus, and while the field is focused the per-frame update turns key input into text and events.
 */
#pragma once
// InputField: a single- or multi-line text entry with content types and a character limit.
#include <string>

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace engine::ui {

class InputField : public Selectable, public IPointerClickHandler, public IUpdateSelectedHandler {
  ENGINE_COMPONENT(InputField)
 public:
  // SingleLine strips line breaks from any text. MultiLineSubmit keeps those in assigned text but
  // submits on Enter, and MultiLineNewline inserts one on Enter.
  enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };
  enum class ContentType {
    Standard = 0,
    EmailAddress = 1,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Password = 4,
    Name = 5
  };
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  int characterLimit = 0;  // code points; 0 = no limit
  LineType lineType = LineType::SingleLine;
  ContentType contentType = ContentType::Standard;
  bool readOnly = false;
  UIEvent<const std::string&> onValueChanged;
  // Sent whenever focus ends, also after Escape, which keeps the typed text. A submitting Enter
  // sends onSubmit first.
  UIEvent<const std::string&> onEndEdit;
  UIEvent<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  void SetText(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnUpdateSelected() override;
  void VisitFields(Fields& f) override;
  void OnEnable() override;

 private:
  void Set(const std::string& t, bool notify);
  void UpdateLabel();
  bool Accepts(uint32_t cp, const std::string& current) const;
  // UTF-8; the password type masks only the label, so this holds the real characters.
  std::string text_;
  bool focused_ = false;
};

}  // namespace engine::ui
