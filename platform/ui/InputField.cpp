/*
 * Keeps the text of an entry field, edits it at the end from the frame's keyboard input and
 * mirrors it to a label. Typed and assigned text both go through Set, which applies the limit and
 * the line rule; the content type is checked for typed characters only. Focus starts by click or
 * selection and ends by Escape, a submitting Enter or deselection.
 */
#include "platform/ui/InputField.h"

#include "platform/input/Input.h"

namespace engine::ui {

void InputField::SetText(const std::string& t) { Set(t, true); }
void InputField::SetTextWithoutNotify(const std::string& t) { Set(t, false); }

void InputField::Set(const std::string& t, bool notify) {
  std::string v;
  int count = 0;
  for (uint32_t cp : DecodeUtf8(t)) {
    // The limit counts kept characters only: with limit 3 on a single line, "a\nbcd" becomes
    // "abc", because the line break is skipped without being counted.
    if (characterLimit > 0 && count >= characterLimit) break;
    if (lineType == LineType::SingleLine && (cp == '\n' || cp == '\r')) continue;
    AppendUtf8(v, cp);
    ++count;
  }
  if (v == text_) return;
  text_ = v;
  UpdateLabel();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::UpdateLabel() {
  if (Text* label = textComponent.get()) {
    if (contentType == ContentType::Password) {
      // One asterisk per code point, not per byte, so a two-byte letter shows as one.
      label->SetText(std::string(DecodeUtf8(text_).size(), '*'));
    } else {
      label->SetText(text_);
    }
  }
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

bool InputField::Accepts(uint32_t cp, const std::string& current) const {
  if (cp < 0x20 || cp == 0x7F) return false;
  switch (contentType) {
    // Characters are only ever added at the end, so a minus sign that needs empty text can only
    // come first.
    case ContentType::IntegerNumber: return (cp >= '0' && cp <= '9') || (cp == '-' && current.empty());
    case ContentType::DecimalNumber:
      return (cp >= '0' && cp <= '9') || (cp == '-' && current.empty()) ||
             ((cp == '.' || cp == ',') && current.find_first_of(".,") == std::string::npos);
    case ContentType::EmailAddress: return cp != ' ';
    default: return true;
  }
}

void InputField::ActivateInputField() {
  if (readOnly || !IsInteractable()) return;
  focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a handler that calls back in here returns at once and the edit
  // ends only once.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  ActivateInputField();
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  ActivateInputField();
}

void InputField::OnDeselect() {
  DeactivateInputField();
  Selectable::OnDeselect();
}

void InputField::OnUpdateSelected() {
  if (!focused_) return;
  if (Input::GetKeyDown(KeyCode::Escape)) {
    DeactivateInputField();
    return;
  }
  std::string next = text_;
  bool changed = false;
  if (Input::GetKeyDown(KeyCode::Backspace)) {
    // Removes a whole code point; dropping the last byte could leave a broken UTF-8 sequence.
    auto cps = DecodeUtf8(next);
    if (!cps.empty()) {
      cps.pop_back();
      next.clear();
      for (uint32_t cp : cps) AppendUtf8(next, cp);
      changed = true;
    }
  }
  int count = static_cast<int>(DecodeUtf8(next).size());
  for (uint32_t cp : DecodeUtf8(Input::inputString())) {
    if (cp == '\n' || cp == '\r') continue;
    if (characterLimit > 0 && count >= characterLimit) break;
    // Checked against the text built so far, so a second decimal separator typed in the same frame
    // is refused too.
    if (!Accepts(cp, next)) continue;
    AppendUtf8(next, cp);
    ++count;
    changed = true;
  }
  bool enter = Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter);
  if (enter && lineType == LineType::MultiLineNewline) {
    // The limit is not tested here; Set cuts the line break off again when the field is full, and
    // then finds no change and sends no event.
    next += '\n';
    changed = true;
    enter = false;
  }
  // Stored before submitting, so onSubmit sees the characters typed in the same frame as Enter.
  if (changed) Set(next, true);
  if (enter) {
    onSubmit.Invoke(text_);
    DeactivateInputField();
  }
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  // Loading fills the text without going through Set, so the label and placeholder are brought up
  // to date here.
  UpdateLabel();
}

void InputField::VisitFields(Fields& f) {
  VisitSelectable(f);
  f("textComponent", textComponent)("placeholder", placeholder)("characterLimit", characterLimit)("lineType", lineType)(
      "contentType", contentType)("readOnly", readOnly)("text", text_);
}

}  // namespace engine::ui
