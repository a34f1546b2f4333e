/*
 * Implements small controls that mostly share one pattern: a call or click changes the stored
 * state, UpdateUI writes it to the referenced graphics and texts, and events follow where the
 * control has them. Listeners therefore find the display already up to date. Unset references are
 * skipped, so a control works without its label or image. The gradient and the translucent image
 * instead answer which colour or texture to draw.
 */
#include "platform/ui/Pack.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/render/Texture.h"

namespace engine::ui {

// ---- HorizontalSelector ----------------------------------------------------------------------------

void HorizontalSelector::CreateNewItem(const std::string& title) { items.push_back({title}); }

void HorizontalSelector::RemoveAllItems() {
  items.clear();
  index_ = 0;
  UpdateUI();
}

// Out-of-range indices are clamped, not refused: with three items, 7 selects 2 and -1 selects 0.
void HorizontalSelector::SelectItem(int index) {
  if (items.empty()) {
    index_ = 0;
  } else {
    index_ = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
  }
  UpdateUI();
}

// At the last item this wraps to 0, or without looping returns with no event. A single looping
// item raises the event although the index stays 0.
void HorizontalSelector::ForwardClick() {
  if (items.empty()) return;
  int n = static_cast<int>(items.size());
  int next = index_ + 1;
  if (next >= n) {
    if (!loopSelection) return;
    next = 0;
  }
  index_ = next;
  UpdateUI();
  onValueChanged.Invoke(index_);
}

void HorizontalSelector::PreviousClick() {
  if (items.empty()) return;
  int n = static_cast<int>(items.size());
  int prev = index_ - 1;
  if (prev < 0) {
    if (!loopSelection) return;
    prev = n - 1;
  }
  index_ = prev;
  UpdateUI();
  onValueChanged.Invoke(index_);
}

void HorizontalSelector::UpdateUI() {
  // An empty list leaves index 0 out of range, which clears the label.
  if (Text* t = label.get())
    t->SetText(index_ >= 0 && index_ < static_cast<int>(items.size()) ? items[static_cast<size_t>(index_)].itemTitle
                                                                      : "");
}

void HorizontalSelector::Start() {
  SelectItem(defaultIndex);
  // SelectItem raises nothing, so the starting event is sent here, with the clamped index.
  if (invokeAtStart && !items.empty()) onValueChanged.Invoke(index_);
}

void HorizontalSelector::VisitFields(Fields& f) {
  f("items", items)("defaultIndex", defaultIndex)("loopSelection", loopSelection)("invokeAtStart", invokeAtStart)(
      "label", label);
}

// ---- Switch ----------------------------------------------------------------------------------------

void Switch::SetOn(bool on, bool notify) {
  // Ends repeated calls early, so a listener that sets the same state again does not cause another
  // round of events.
  if (isOn_ == on) return;
  isOn_ = on;
  UpdateUI();
  if (!notify) return;
  onValueChanged.Invoke(isOn_);
  if (isOn_) onEvents.Invoke();
  else offEvents.Invoke();
}

void Switch::UpdateUI() {
  if (Graphic* g = onGraphic.get()) g->SetEnabled(isOn_);
  if (Graphic* g = offGraphic.get()) g->SetEnabled(!isOn_);
}

void Switch::OnPointerClick(PointerEventData& e) {
  // Both the switch's own flag and the CanvasGroup state must allow the click; SetOn called from
  // code checks neither.
  if (e.button != PointerButton::Left || !interactable || !CanvasGroup::StateAt(gameObject()).interactable) return;
  AnimateSwitch();
}

void Switch::VisitFields(Fields& f) {
  f("isOn", isOn_)("interactable", interactable)("onGraphic", onGraphic)("offGraphic", offGraphic);
}

// ---- ProgressBar -----------------------------------------------------------------------------------

void ProgressBar::SetPercent(float percent) {
  currentPercent_ = Mathf::Clamp(percent, 0, 100);
  UpdateUI();
}

void ProgressBar::UpdateUI() {
  if (Image* img = loadingBar.get()) img->SetFillAmount(currentPercent_ / 100.0f);
  // The label is rounded while the bar keeps the fraction: 66.6 fills 0.666 and reads 67%.
  if (Text* t = textPercent.get()) t->SetText(fmt::format("{}%", static_cast<int>(std::lround(currentPercent_))));
}

void ProgressBar::VisitFields(Fields& f) {
  f("loadingBar", loadingBar)("textPercent", textPercent)("currentPercent", currentPercent_);
}

// ---- PackSlider ------------------------------------------------------------------------------------

float PackSlider::maxValue() const { return mainSlider ? mainSlider->maxValue() : 1.0f; }
// The maximum is kept only in the slider, so without one the call has no effect.
void PackSlider::SetMaxValue(float v) {
  if (Slider* s = mainSlider.get()) s->SetMaxValue(v);
  UpdateUI();
}

void PackSlider::UpdateUI() {
  Slider* s = mainSlider.get();
  Text* t = valueText.get();
  if (!s || !t) return;
  // The precision is a format argument and fmt refuses negative ones, hence the lower bound of 0.
  // A normalized value of 0.256 with one decimal reads 25.6%.
  if (usePercent) t->SetText(fmt::format("{:.{}f}%", s->normalizedValue() * 100.0f, std::max(0, decimals)));
  else t->SetText(fmt::format("{:.{}f}", s->value(), std::max(0, decimals)));
}

void PackSlider::Start() {
  // The token doubles as a flag: once it is non-zero, another Start adds no second listener.
  if (Slider* s = mainSlider.get(); s && !listener_)
    listener_ = s->onValueChanged.AddListener([this](float) { UpdateUI(); });
  UpdateUI();
}

void PackSlider::VisitFields(Fields& f) {
  f("mainSlider", mainSlider)("valueText", valueText)("usePercent", usePercent)("decimals", decimals);
}

// ---- gradient, translucent image -------------------------------------------------------------------

Color UIGradient::ColorAt(Vector2 p) const {
  float a = angle * Mathf::Deg2Rad;
  Vector2 dir{std::cos(a), std::sin(a)};
  // Project onto the direction through the centre; the rectangle's extreme corners map to 0 and 1.
  float extent = (std::fabs(dir.x) + std::fabs(dir.y)) * 0.5f;
  // At angle 0 the extent is 0.5, so x = 0.25 gives t = 0.25. At 45 degrees it is about 0.71, and
  // the corner (1, 1) gives 0.71 / 1.41 + 0.5, about 1.
  float t = extent > 0 ? ((p.x - 0.5f) * dir.x + (p.y - 0.5f) * dir.y) / (2 * extent) + 0.5f : 0.5f;
  return Color::Lerp(color1, color2, t);
}

std::shared_ptr<Texture> TranslucentImage::mainTexture() const {
  // Without a source, or before its blurred copy exists, the image's own texture is used.
  if (TranslucentImageSource* s = source.get(); s && s->blurredTexture) return s->blurredTexture;
  return Image::mainTexture();
}

void TranslucentImage::VisitFields(Fields& f) {
  Image::VisitFields(f);
  f("source", source)("vibrancy", vibrancy)("brightness", brightness)("flatten", flatten)("spriteBlending",
                                                                                          spriteBlending);
}

}  // namespace engine::ui
