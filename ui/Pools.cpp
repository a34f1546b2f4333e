/*
 * Adapts the interface to the screen's shape and empties containers. The safe zone handler turns
 * the safe area into anchors, then sizes the listed bars to reach beyond it. It compares the
 * orientation on every frame but recalculates only when that changes. The fitter switch checks the
 * screen only when enabled.
 */
#include "ui/Pools.h"

#include <algorithm>
#include <cmath>

namespace {
bool Contains(const std::vector<engine::Ref<engine::ui::RectTransform>>& list, const engine::ui::RectTransform* rt) {
  return std::any_of(list.begin(), list.end(), [rt](const auto& r) { return r.get() == rt; });
}
}  // namespace

void SafeZoneHandler::Update() {
  if (engine::Screen::orientation != _lastScreenOrientation) Apply();
}

void SafeZoneHandler::Apply() {
  using engine::Screen;
  // Stored before the early returns, otherwise Update would call Apply again on every frame after
  // one of them.
  _lastScreenOrientation = Screen::orientation;
  engine::Rect s = Screen::safeArea;
  float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  if (w <= 0 || h <= 0) return;
  if (s.x == 0 && s.y == 0 && s.width == w && s.height == h) return;
  if (auto* root = GetComponent<engine::ui::RectTransform>())
    root->SetAnchors({s.x / w, s.y / h}, {(s.x + s.width) / w, (s.y + s.height) / h});
  // On a 1080 by 2400 screen with a safe area 2220 high, this is max(0, 180) = 180: top and bottom
  // insets together, so enough for either strip.
  _maxSafeAreaOffset = std::max(std::fabs(s.width - w), std::fabs(s.height - h));
  float m = _maxSafeAreaOffset;
  if (s.height < h) {
    for (auto& ref : UITop)
      if (auto* rt = ref.get()) {
        rt->SetSizeDelta({rt->sizeDelta().x, m});
        rt->SetAnchoredPosition({rt->anchoredPosition().x, m});
      }
    for (auto& ref : UIBottom)
      if (auto* rt = ref.get()) {
        // A bar in both lists was already placed by the loop above. Here it gets double height,
        // 360 for an offset of 180, and is centred so that it reaches out both ways.
        bool both = Contains(UITop, rt);
        rt->SetSizeDelta({rt->sizeDelta().x, both ? 2 * m : m});
        rt->SetAnchoredPosition({rt->anchoredPosition().x, both ? 0 : -m});
      }
  }
  if (s.width < w) {
    for (auto& ref : UIFullWidth)
      if (auto* rt = ref.get()) rt->SetSizeDelta({2 * m, rt->sizeDelta().y});
  }
}

void SafeZoneHandler::VisitFields(engine::Fields& f) {
  f("UITop", UITop)("UIBottom", UIBottom)("UIFullWidth", UIFullWidth);
}

void Custom_UI_Fitter::OnEnable() {
  if (auto* fitter = uiFitter.get()) {
    float aspect = engine::Screen::height > 0
                       ? static_cast<float>(engine::Screen::width) / static_cast<float>(engine::Screen::height)
                       : 0;
    // A 1080 by 1920 screen gives 0.5625 and turns the fitter on; 1920 by 1080 equals the limit
    // and turns it off. A height of zero counts as aspect 0, so the fitter is on.
    fitter->SetEnabled(aspect < 1.7777778f);
  }
}

namespace RandomExtensions {
void DestroyAllChildren(engine::Transform* transform) {
  if (!transform) return;
  for (engine::Transform* child : transform->children()) engine::Object::Destroy(child->gameObject());
}
}  // namespace RandomExtensions
