/*
 * Runs the interactive controls: state tinting, buttons, exclusive toggles, sliders, text entry
 * and scrolling. Selectable keeps flags set by the pointer and selection handlers and turns them
 * into a tint; the button, toggle, slider and input field build on it, and their overrides of its
 * handlers call the base version too. Toggle, slider and input field changes pass through a Set
 * method that stores the value, redraws, and only then raises the event, so listeners find the
 * control up to date. ScrollRect stands apart: its handlers move the content at once, while
 * LateUpdate springs, coasts and reports changes, all working from cached bounds that must be
 * refreshed first.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace engine::ui {

// ---- Selectable ------------------------------------------------------------------------------------

void Selectable::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  // A control that can no longer be used gives up the selection, but only if it holds it; another
  // object's selection is left alone.
  if (!on && EventSystem::currentSelectedGameObject() == gameObject()) EventSystem::SetSelectedGameObject(nullptr);
  ApplyState();
}

bool Selectable::IsInteractable() const {
  // Both the control's own flag and the CanvasGroup state at its object must allow input, so the
  // answer can change without SetInteractable being called.
  return interactable_ && CanvasGroup::StateAt(gameObject()).interactable;
}

Selectable::SelectionState Selectable::currentSelectionState() const {
  // The order of the tests is the priority: a control that is held, selected and hovered at once
  // shows Pressed, and a disabled one shows Disabled whatever its flags say.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::ApplyState() {
  SelectionState s = currentSelectionState();
  // LateUpdate calls this every frame, so an unchanged state stops here. Colours or a target
  // graphic replaced meanwhile therefore show at the next state change or the next enable.
  if (shownOnce_ && s == shownState_) return;
  shownOnce_ = true;
  shownState_ = s;
  if (transition != Transition::ColorTint) return;
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color c = colors.normalColor;
  switch (s) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  g->SetTint(c * colors.colorMultiplier);
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  if (IsInteractable()) Select();
  // The press is recorded even on a control that isn't interactable; currentSelectionState puts
  // Disabled first, so it doesn't show as Pressed while that lasts.
  pointerDown_ = true;
  ApplyState();
}
void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  pointerDown_ = false;
  ApplyState();
}
void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  ApplyState();
}
void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  ApplyState();
}
void Selectable::OnSelect() {
  hasSelection_ = true;
  ApplyState();
}
void Selectable::OnDeselect() {
  hasSelection_ = false;
  ApplyState();
}
void Selectable::Select() { EventSystem::SetSelectedGameObject(gameObject()); }

void Selectable::Awake() {
  RectTransform::Of(gameObject());
  // A graphic assigned beforehand is kept; otherwise the one on the same object takes the tint.
  if (!targetGraphic) targetGraphic.Reset(GetComponent<Graphic>());
}
void Selectable::OnEnable() {
  // OnDisable leaves a white tint behind, so the remembered state no longer matches what is drawn.
  // Clearing the flag makes ApplyState tint again even if the state is the same as before.
  shownOnce_ = false;
  ApplyState();
}
void Selectable::OnDisable() {
  // The flags are dropped here so that a press, hover or selection from before the disable can't
  // show when the control is enabled again.
  pointerDown_ = pointerInside_ = hasSelection_ = false;
  if (Graphic* g = targetGraphic.get(); g && transition == Transition::ColorTint) g->SetTint(Color::white());
}
// A CanvasGroup change reaches the control through no handler here, so the state is worked out
// again each frame.
void Selectable::LateUpdate() { ApplyState(); }

// Derived controls call this first from their own VisitFields, then add the fields they bring
// themselves.
void Selectable::VisitSelectable(Fields& f) {
  f("interactable", interactable_)("transition", transition)("colors", colors)("targetGraphic", targetGraphic);
}

// ---- Button ----------------------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Press();
}

// The checks sit here rather than in the click handler so that presses from code obey the same
// conditions as clicks.
void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// ---- Toggle ----------------------------------------------------------------------------------------

void ToggleGroup::Register(Toggle* t) {
  // Registering twice has no effect, so a toggle appears in the list once.
  for (auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.emplace_back(t);
}
void ToggleGroup::Unregister(Toggle* t) {
  // Entries whose toggle is gone are swept out along with the one leaving.
  toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [t](const Ref<Toggle>& r) { return !r || r.get() == t; }),
                 toggles_.end());
}
void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
  // Switching a toggle off raises its event, and a listener may enable or disable toggles, which
  // changes toggles_. The loop walks a copy so that its iterators stay valid.
  auto list = toggles_;
  for (auto& r : list)
    if (Toggle* t = r.get(); t && t != toggle) t->SetIsOn(false);
}
bool ToggleGroup::AnyOtherOn(const Toggle* self) const {
  for (auto& r : toggles_)
    if (r && r.get() != self && r->isOn()) return true;
  return false;
}
bool ToggleGroup::AnyTogglesOn() const {
  for (auto& r : toggles_)
    if (r && r->isOn()) return true;
  return false;
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  // Only a toggle that is active is held to the group's rule; a disabled one may be switched off
  // even if no other is on.
  if (!on && group && !group->allowSwitchOff && isActiveAndEnabled()) {
    // The last toggle of a group that must keep one on stays on.
    if (!group->AnyOtherOn(this)) return;
  }
  // The new state must be stored before the group is told. With A on and B being switched on, A's
  // own Set(false) asks AnyOtherOn, finds B already on and lets go; stored later, A would refuse
  // and both would end up on.
  isOn_ = on;
  // The toggles switched off raise their events even when notify is false for this one, and they
  // do so before this one's event.
  if (on && group && isActiveAndEnabled()) group->NotifyToggleOn(this);
  UpdateGraphic();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.get()) {
    // Only the alpha changes, so the tint's red, green and blue survive while the mark is hidden.
    Color t = g->tint();
    t.a = isOn_ ? 1.0f : 0.0f;
    g->SetTint(t);
  }
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (group) group->Register(this);
  UpdateGraphic();
}
void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (group) group->Unregister(this);
}

void Toggle::VisitFields(Fields& f) {
  VisitSelectable(f);
  f("isOn", isOn_)("graphic", graphic)("group", group);
}

}  // namespace engine::ui

namespace engine::ui {

// ---- Slider ----------------------------------------------------------------------------------------

float Slider::ClampValue(float v) const {
  // Sorting the two ends lets a slider with its minimum above its maximum still clamp to the span
  // between them.
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetMinValue(float v) {
  minValue_ = v;
  // Passing the current value through Set again clamps it to the new range, and listeners hear of
  // it only if that changes it.
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  maxValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  float c = ClampValue(v);
  if (c == value_) {
    // An equal value is still redrawn because the range may have moved: 5 in 0 to 10 sits halfway,
    // but once the maximum is 20 it belongs at a quarter.
    UpdateVisuals();
    return;
  }
  value_ = c;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  // With both ends equal there is no span to divide by, so the slider counts as empty.
  if (maxValue_ == minValue_) return 0;
  return Mathf::InverseLerp(minValue_, maxValue_, value_);
}
void Slider::SetNormalizedValue(float v) { SetValue(Mathf::Lerp(minValue_, maxValue_, v)); }

// Shows the value purely through anchors, as fractions of each rectangle's parent. At 0.25 from
// left to right the fill spans x 0 to 0.25 and the handle sits at 0.25; from right to left the
// fill spans 0.75 to 1 and the handle sits at 0.75. Across the other axis both keep anchors 0 to
// 1.
void Slider::UpdateVisuals() {
  int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  float n = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    Vector2 amin{0, 0}, amax{1, 1};
    if (axis == 0) {
      if (reverse) amin.x = 1 - n;
      else amax.x = n;
    } else {
      if (reverse) amin.y = 1 - n;
      else amax.y = n;
    }
    fill->SetAnchors(amin, amax);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 amin{0, 0}, amax{1, 1};
    float p = reverse ? 1 - n : n;
    if (axis == 0) amin.x = amax.x = p;
    else amin.y = amax.y = p;
    handle->SetAnchors(amin, amax);
  }
}

void Slider::UpdateDrag(const PointerEventData& e) {
  RectTransform* area = nullptr;
  // The pointer is measured against the rectangle the handle moves in, because the handle's
  // anchors are fractions of it. The fill's parent and then the slider's own rectangle stand in
  // when that is absent.
  if (RectTransform* h = handleRect.get()) area = h->parentRect();
  if (!area)
    if (RectTransform* f = fillRect.get()) area = f->parentRect();
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  Vector2 local = area->ScreenToLocal(e.position);
  Rect r = area->rect();
  float len = axis == 0 ? r.width : r.height;
  // An area with no length would mean dividing by zero, so the value stays as it is.
  if (len <= 0) return;
  // Subtracting the rectangle's start makes the fraction independent of the pivot: with r.x at
  // -100, a width of 200 and local.x at 50, t is 150 / 200 = 0.75, or 0.25 for a reversed slider.
  float t = Mathf::Clamp01(((axis == 0 ? local.x - r.x : local.y - r.y)) / len);
  SetNormalizedValue(reverse ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  // The value jumps to the pressed point at once, without waiting for a drag.
  UpdateDrag(e);
}
void Slider::OnDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  UpdateDrag(e);
}
void Slider::OnEnable() {
  Selectable::OnEnable();
  // Brings the stored value into range without raising onValueChanged.
  value_ = ClampValue(value_);
  UpdateVisuals();
}
void Slider::VisitFields(Fields& f) {
  VisitSelectable(f);
  // The fields are handed over directly, not through the setters, so a visit by itself neither
  // clamps nor redraws; OnEnable does both.
  f("fillRect", fillRect)("handleRect", handleRect)("direction", direction)("minValue", minValue_)("maxValue", maxValue_)(
      "wholeNumbers", wholeNumbers)("value", value_);
}

// ---- InputField ------------------------------------------------------------------------------------

void InputField::SetText(const std::string& t) { Set(t, true); }
void InputField::SetTextWithoutNotify(const std::string& t) { Set(t, false); }

// Filters the text by code point, not by byte. A limit of 0 or less means no limit, and skipped
// line breaks don't count: with a limit of 3, a single-line field turns "a\nbcd" into "abc".
// Content type isn't applied here, only to typed characters in OnUpdateSelected.
void InputField::Set(const std::string& t, bool notify) {
  std::string v;
  int count = 0;
  for (uint32_t cp : DecodeUtf8(t)) {
    if (characterLimit > 0 && count >= characterLimit) break;
    if (lineType == LineType::SingleLine && (cp == '\n' || cp == '\r')) continue;
    AppendUtf8(v, cp);
    ++count;
  }
  // The comparison uses the filtered text, so input that is entirely cut away raises no event.
  if (v == text_) return;
  text_ = v;
  UpdateLabel();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::UpdateLabel() {
  if (Text* label = textComponent.get()) {
    if (contentType == ContentType::Password) {
      // One star stands for each code point, so a two-byte letter doesn't show as two.
      label->SetText(std::string(DecodeUtf8(text_).size(), '*'));
    } else {
      label->SetText(text_);
    }
  }
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

// Judges one typed character against the text before it. In a decimal field "-1.5" passes one
// character at a time, but a second separator is refused, as is a minus anywhere but at the start.
// Control characters are refused for every content type.
bool InputField::Accepts(uint32_t cp, const std::string& current) const {
  if (cp < 0x20 || cp == 0x7F) return false;
  switch (contentType) {
    case ContentType::IntegerNumber:
      return (cp >= '0' && cp <= '9') || (cp == '-' && current.empty());
    case ContentType::DecimalNumber:
      return (cp >= '0' && cp <= '9') || (cp == '-' && current.empty()) ||
             ((cp == '.' || cp == ',') && current.find_first_of(".,") == std::string::npos);
    case ContentType::EmailAddress:
      return cp != ' ';
    default:
      return true;
  }
}

void InputField::ActivateInputField() {
  if (readOnly || !IsInteractable()) return;
  focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Focus is cleared before the event, so a listener that ends the edit again finds nothing to do
  // and onEndEdit is raised once per edit.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // Ending an edit doesn't clear the selection, so a click must be able to start a new edit on a
  // field that is still selected.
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
    // Escape keeps what has been typed; the text isn't put back to what it was before the edit.
    DeactivateInputField();
    return;
  }
  // The frame's keys are gathered in a copy and handed to Set once, so listeners get at most one
  // change event for them.
  std::string next = text_;
  bool changed = false;
  if (Input::GetKeyDown(KeyCode::Backspace)) {
    auto cps = DecodeUtf8(next);
    if (!cps.empty()) {
      // Decoding first removes a whole character; cutting the last byte could leave a broken UTF-8
      // sequence.
      cps.pop_back();
      next.clear();
      for (uint32_t cp : cps) AppendUtf8(next, cp);
      changed = true;
    }
  }
  int count = static_cast<int>(DecodeUtf8(next).size());
  for (uint32_t cp : DecodeUtf8(Input::inputString())) {
    // Line breaks in the typed text are ignored because the Enter keys are handled below.
    if (cp == '\n' || cp == '\r') continue;
    if (characterLimit > 0 && count >= characterLimit) break;
    // Testing against next, not text_, makes characters typed earlier in the same frame count, so
    // two separators arriving together can't both pass.
    if (!Accepts(cp, next)) continue;
    AppendUtf8(next, cp);
    ++count;
    changed = true;
  }
  bool enter = Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter);
  if (enter && lineType == LineType::MultiLineNewline) {
    // No limit check is needed here, since Set cuts the text to the limit.
    next += '\n';
    changed = true;
    enter = false;
  }
  if (changed) Set(next, true);
  if (enter) {
    // The submit comes after Set, so listeners receive this frame's characters too; onEndEdit
    // follows it.
    onSubmit.Invoke(text_);
    DeactivateInputField();
  }
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  UpdateLabel();
}

void InputField::VisitFields(Fields& f) {
  VisitSelectable(f);
  f("textComponent", textComponent)("placeholder", placeholder)("characterLimit", characterLimit)("lineType", lineType)(
      "contentType", contentType)("readOnly", readOnly)("text", text_);
}

// ---- ScrollRect ------------------------------------------------------------------------------------

namespace {
// Turns a pull past the edge into a shorter visible one that grows ever more slowly and stays
// below the view size. A pull of 100 in a view of 200 gives (1 - 1 / 1.275) * 200, about 43. The
// sign follows the pull.
float RubberDelta(float overStretching, float viewSize) {
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// Moves a value towards its target like a critically damped spring, carrying the speed between
// calls through velocity. The polynomial in e approximates exponential decay, and the lower bound
// on smoothTime keeps omega finite.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // A step that would pass the target lands on it and stops, so the content doesn't swing about
  // the edge.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}
}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

ScrollRect::Bounds2 ScrollRect::ContentBoundsInView() const {
  RectTransform* view = viewRect();
  RectTransform* c = content.get();
  if (!view || !c) return {};
  RectFrame vf = view->frame();
  Rect cr = c->canvasRect();
  // Two opposite corners go from canvas space into the view's own space, where they can be
  // compared with its rectangle. Taking min and max afterwards means their order needn't survive
  // the conversion.
  Vector2 a = vf.FromCanvas({cr.x, cr.y});
  Vector2 b = vf.FromCanvas({cr.xMax(), cr.yMax()});
  Bounds2 out{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  // Content smaller than the view is treated as the view's size, placed by the content's pivot.
  Vector2 size = out.size();
  Rect vr = view->rect();
  Vector2 pivot = c->pivot();
  Vector2 centre = (out.min + out.max) * 0.5f;
  Vector2 excess{vr.width - size.x, vr.height - size.y};
  if (excess.x > 0) {
    // Growing the box towards the side away from the pivot keeps the pivot's edge in place.
    // Content from 0 to 60 in a view 100 wide has an excess of 40; with pivot 0 the centre moves
    // from 30 to 50, and the box becomes 0 to 100.
    centre.x -= excess.x * (pivot.x - 0.5f);
    size.x = vr.width;
  }
  if (excess.y > 0) {
    centre.y -= excess.y * (pivot.y - 0.5f);
    size.y = vr.height;
  }
  out.min = centre - size * 0.5f;
  out.max = centre + size * 0.5f;
  return out;
}

// Refreshes both cached boxes, each in the view's space. CalculateOffset and NormalizedAxis only
// read them, so call this first whenever the content or view may have moved.
void ScrollRect::UpdateBounds() {
  RectTransform* view = viewRect();
  if (view) {
    Rect r = view->rect();
    viewBounds_ = {{r.x, r.y}, {r.xMax(), r.yMax()}};
  }
  contentBounds_ = ContentBoundsInView();
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Vector2 mn = contentBounds_.min, mx = contentBounds_.max;
  if (horizontal) {
    mn.x += delta.x;
    mx.x += delta.x;
    float maxOffset = viewBounds_.max.x - mx.x;
    float minOffset = viewBounds_.min.x - mn.x;
    if (minOffset < -0.001f) offset.x = minOffset;
    else if (maxOffset > 0.001f) offset.x = maxOffset;
  }
  if (vertical) {
    mn.y += delta.y;
    mx.y += delta.y;
    float maxOffset = viewBounds_.max.y - mx.y;
    float minOffset = viewBounds_.min.y - mn.y;
    if (maxOffset > 0.001f) offset.y = maxOffset;
    else if (minOffset < -0.001f) offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
  RectTransform* c = content.get();
  if (!c) return;
  // An axis that doesn't scroll keeps its present position, whatever the caller worked out for it.
  if (!horizontal) p.x = c->anchoredPosition().x;
  if (!vertical) p.y = c->anchoredPosition().y;
  if (p != c->anchoredPosition()) {
    c->SetAnchoredPosition(p);
    UpdateBounds();
  }
}

float ScrollRect::NormalizedAxis(int axis) const {
  float cmin = axis == 0 ? contentBounds_.min.x : contentBounds_.min.y;
  float vmin = axis == 0 ? viewBounds_.min.x : viewBounds_.min.y;
  float csize = axis == 0 ? contentBounds_.size().x : contentBounds_.size().y;
  float vsize = axis == 0 ? viewBounds_.size().x : viewBounds_.size().y;
  // Content that fits has no hidden length to divide by, so the result is just one end or the
  // other.
  if (csize <= vsize || Mathf::Approximately(csize, vsize)) return vmin > cmin ? 1.0f : 0.0f;
  // Gives 0 when the lower edges meet and 1 when the upper ones do. For a view of 0 to 100 and
  // content from -50 to 250 it is 50 / 200 = 0.25.
  return (vmin - cmin) / (csize - vsize);
}

float ScrollRect::horizontalNormalizedPosition() const {
  // The cached boxes may date from an earlier layout, so even this const getter refreshes them
  // before reading.
  const_cast<ScrollRect*>(this)->UpdateBounds();
  return NormalizedAxis(0);
}
float ScrollRect::verticalNormalizedPosition() const {
  const_cast<ScrollRect*>(this)->UpdateBounds();
  return NormalizedAxis(1);
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
  SetNormalizedPositionAxis(v.x, 0);
  SetNormalizedPositionAxis(v.y, 1);
}

void ScrollRect::SetNormalizedPositionAxis(float value, int axis) {
  RectTransform* c = content.get();
  if (!c) return;
  UpdateBounds();
  float csize = axis == 0 ? contentBounds_.size().x : contentBounds_.size().y;
  float vsize = axis == 0 ? viewBounds_.size().x : viewBounds_.size().y;
  float vmin = axis == 0 ? viewBounds_.min.x : viewBounds_.min.y;
  float cmin = axis == 0 ? contentBounds_.min.x : contentBounds_.min.y;
  float hidden = csize - vsize;
  // This is NormalizedAxis turned round: 0.25 with 200 hidden and the view starting at 0 puts the
  // content's lower edge at -50.
  float target = vmin - value * hidden;
  Vector2 p = c->anchoredPosition();
  float delta = target - cmin;
  if (std::fabs(delta) > 0.01f) {
    if (axis == 0) p.x += delta;
    else p.y += delta;
    c->SetAnchoredPosition(p);
    // Speed along this axis is dropped so that coasting doesn't carry the content off the position
    // just set.
    velocity = axis == 0 ? Vector2{0, velocity.y} : Vector2{velocity.x, 0};
    UpdateBounds();
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // Pressing catches content that is still coasting, even if no drag follows.
  velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !content) return;
  UpdateBounds();
  pointerStartLocalCursor_ = viewRect()->ScreenToLocal(e.position);
  // Drags are measured from these two starting points rather than added up event by event, so
  // pointer and content keep together after a pull past the edge.
  contentStartPosition_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != PointerButton::Left || !isActiveAndEnabled() || !content) return;
  Vector2 local = viewRect()->ScreenToLocal(e.position);
  UpdateBounds();
  Vector2 pointerDelta = local - pointerStartLocalCursor_;
  Vector2 position = contentStartPosition_ + pointerDelta;
  Vector2 offset = CalculateOffset(position - content->anchoredPosition());
  // This puts the content exactly at the edge. Clamped movement stays there, while elastic
  // movement gives back a shortened part of the pull below: 100 too far in a view of 200 shows
  // about 43.
  position += offset;
  if (movementType == MovementType::Elastic) {
    if (offset.x != 0) position.x = position.x - RubberDelta(offset.x, viewBounds_.size().x);
    if (offset.y != 0) position.y = position.y - RubberDelta(offset.y, viewBounds_.size().y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // The velocity gathered during the drag is kept, and LateUpdate coasts on it.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content) return;
  UpdateBounds();
  Vector2 delta = e.scrollDelta;
  delta.y *= -1;
  if (vertical && !horizontal) {
    // With one scrolling axis, the stronger wheel direction drives it, so a sideways wheel can
    // scroll a vertical list.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
  // Only clamped movement is corrected here; elastic content may pass the edge and is drawn back
  // by LateUpdate.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
  SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  UpdateBounds();
  float dt = Time::unscaledDeltaTime;
  // A zero delta asks how far the content is out of place right now.
  Vector2 offset = CalculateOffset({});
  if (dt > 0 && !dragging_ && (offset != Vector2{} || velocity != Vector2{})) {
    Vector2 position = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float& v = axis == 0 ? velocity.x : velocity.y;
      float& p = axis == 0 ? position.x : position.y;
      float o = axis == 0 ? offset.x : offset.y;
      if (movementType == MovementType::Elastic && o != 0) {
        float speed = v;
        // The present speed feeds the spring, so content flung past an edge slows and returns
        // without a jolt.
        p = SmoothDamp(p, p + o, speed, elasticity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        v = speed;
      } else if (inertia) {
        // The rate is the share of speed left after one second, whatever the frame rate: at 0.25,
        // a speed of 800 falls to 400 after half a second and 200 after a full one. Below 1 it is
        // cut to zero so the content comes to rest.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      // Coasting may have crossed an edge in this very step, so the new position is checked before
      // it is applied.
      Vector2 o = CalculateOffset(position - c->anchoredPosition());
      position += o;
    }
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
    // Blending evens out jerky pointer movement: at a dt of 0.02 the velocity goes a fifth of the
    // way to the latest reading.
    velocity = Vector2::Lerp(velocity, newVelocity, dt * 10);
  }
  if (!havePrev_ || viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
      c->anchoredPosition() != prevPosition_) {
    // The first pass only records a starting point and raises no event. The record is taken after
    // the event, so a move a listener makes through this object doesn't raise another next frame,
    // and after the velocity step above, which needs the old position.
    if (havePrev_) onValueChanged.Invoke(normalizedPosition());
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    prevPosition_ = c->anchoredPosition();
    havePrev_ = true;
  }
}

void ScrollRect::OnDisable() {
  // Without this, a drag cut short by disabling would still count as running on the next enable
  // and hold back the spring and coasting.
  dragging_ = false;
  velocity = {};
}

void ScrollRect::VisitFields(Fields& f) {
  // Only settings are visited; velocity, drag state and cached bounds are left out.
  f("content", content)("viewport", viewport)("horizontal", horizontal)("vertical", vertical)(
      "movementType", movementType)("elasticity", elasticity)("inertia", inertia)("decelerationRate", decelerationRate)(
      "scrollSensitivity", scrollSensitivity);
}

}  // namespace engine::ui
