/*
 * Scrolls content along one axis so that a chosen page rests in the viewport. UpdateLayout reads
 * page positions from the content's children, PagePosition turns them into content positions, and
 * Update glides towards the stored destination while no drag is running. A finished drag raises
 * onPageIndexChanged, whereas SetPage and ForcePage raise onPageIndexForced, so listeners can tell
 * a user's choice from a move made by code. The page dots listen to both and are rebuilt when the
 * layout is read again.
 */
#include "ui/BetterSnappingScroll.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"
#include "ui/FrameRate.h"
#include "ui/Pools.h"

namespace Kit::UI {

using engine::Vector2;
using engine::ui::Image;
using engine::ui::RectTransform;

void SnappingScrollAxis::SetCurrentIndex(int index) {
  if (index >= 0 && index < childCount) currentIndex = index;
}

void SnappingScrollAxis::Initialize() {
  // The layout comes first: ForcePage needs the page count, and the dots have to be rebuilt before
  // one can be marked.
  UpdateLayout();
  ForcePage(0);
}

void SnappingScrollAxis::UpdateLayout() {
  RectTransform* c = content.get();
  childCount = c ? c->transform()->childCount() : 0;
  positions.assign(static_cast<size_t>(childCount), 0.0f);
  for (int i = 0; i < childCount; ++i) {
    auto* rt = c->transform()->GetChild(i)->gameObject()->GetComponent<RectTransform>();
    // Stored in reverse, because the content moves opposite to the page it shows. Three pages of
    // 100 at -50, -150 and -250 are kept as -250, -150, -50; PagePosition adds half the height,
    // 150, and gives -100, 0 and 100. This counts on pages laid out symmetrically about the
    // content's centre.
    positions[static_cast<size_t>(childCount - 1 - i)] = rt ? rt->anchoredPosition()[axis_] : 0.0f;
  }
  // Keeps the index on an existing page after pages were removed, or at 0 when none are left.
  if (currentIndex >= childCount) currentIndex = std::max(0, childCount - 1);
  onPagesCountChanged.Invoke(childCount);
}

float SnappingScrollAxis::ContentSize() const {
  RectTransform* c = content.get();
  if (!c) return 0;
  // Horizontally the width setting itself; vertically the actual height.
  return axis_ == 0 ? c->sizeDelta().x : c->rect().height;
}

float SnappingScrollAxis::ViewportSize() const {
  RectTransform* v = viewport.get();
  if (!v) return 0;
  return axis_ == 0 ? v->sizeDelta().x : v->rect().height;
}

float SnappingScrollAxis::PagePosition(int index) const {
  if (index < 0 || index >= static_cast<int>(positions.size())) return 0;
  const float half = ContentSize() / 2;
  return axis_ == 0 ? positions[static_cast<size_t>(index)] - half : positions[static_cast<size_t>(index)] + half;
}

float SnappingScrollAxis::ContentAt() const {
  RectTransform* c = content.get();
  return c ? c->anchoredPosition()[axis_] : 0.0f;
}

void SnappingScrollAxis::PlaceContent(float at) {
  RectTransform* c = content.get();
  if (!c) return;
  Vector2 p = c->anchoredPosition();
  p[axis_] = at;
  c->SetAnchoredPosition(p);
}

void SnappingScrollAxis::SetPage(int index) {
  SetCurrentIndex(index);
  // Only the target is set; Update carries the content there over the following frames.
  destination = PagePosition(currentIndex);
  onPageIndexForced.Invoke(currentIndex);
}

void SnappingScrollAxis::ForcePage(int index) {
  SetCurrentIndex(index);
  destination = PagePosition(currentIndex);
  // Content and destination now agree, so Update has no way left to glide.
  PlaceContent(destination);
  onPageIndexForced.Invoke(currentIndex);
}

void SnappingScrollAxis::OnBeginDrag(engine::ui::PointerEventData&) {
  dragging = true;
  lastDelta_ = 0;
}

void SnappingScrollAxis::OnDrag(engine::ui::PointerEventData& e) {
  RectTransform* c = content.get();
  if (!c) return;
  // Pointer movement is in screen pixels; the content moves in canvas units.
  float scale = 1;
  if (auto* canvas = c->rootCanvas()) scale = canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1;
  // A move of 30 pixels at a canvas scale of 1.5 is 20 units. The value is kept without the
  // sensitivity, for the projection in OnEndDrag.
  lastDelta_ = e.delta[axis_] / scale;
  PlaceContent(ContentAt() + lastDelta_ * scrollSensitivity);
}

void SnappingScrollAxis::OnEndDrag(engine::ui::PointerEventData&) {
  dragging = false;
  // The last movement carries the content further before the nearest page is sought. With pages at
  // -100, 0 and 100, content at -60 and a last delta of 15, the projection is -45 and page 1 wins,
  // though page 0 was nearer at release.
  const float projected = ContentAt() + lastDelta_ * inertiaDistance;
  int nearest = 0;
  float best = 0;
  for (int i = 0; i < childCount; ++i) {
    const float d = std::fabs(PagePosition(i) - projected);
    if (i == 0 || d < best) {
      best = d;
      nearest = i;
    }
  }
  currentIndex = nearest;
  // Raised even when the drag ends on the page it began from. The destination is set afterwards,
  // so it replaces one set by a handler.
  onPageIndexChanged.Invoke(nearest);
  engine::Log::Info("page selection changed: " + std::to_string(nearest));
  destination = PagePosition(nearest);
}

void SnappingScrollAxis::Update() {
  if (dragging || !content) return;
  const float at = ContentAt();
  // Close enough counts as arrived; the content is left where it is, within tollerance of the
  // destination.
  if (std::fabs(at - destination) <= tollerance) return;
  float next = at + (destination - at) * PerFrameFactor(inertia, engine::Time::unscaledDeltaTime);
  if (clamp && viewport) {
    const float v = viewport->anchoredPosition()[axis_];
    // The content can move this far either way before its edge enters the viewport: 300 high in a
    // viewport of 100 gives 100.
    const float slack = ContentSize() / 2 - ViewportSize() / 2;
    // Content smaller than the viewport stays centred on it.
    next = slack > 0 ? std::clamp(next, v - slack, v + slack) : v;
    Vector2 p = content->anchoredPosition();
    p[axis_] = next;
    // Clamped scrolling also pins the other axis to 0, which PlaceContent would leave alone.
    p[1 - axis_] = 0;
    content->SetAnchoredPosition(p);
    return;
  }
  PlaceContent(next);
}

void SnappingScrollAxis::VisitScroll(engine::Fields& f) {
  f("viewport", viewport)("content", content)("scrollSensitivity", scrollSensitivity)(
      "inertiaDistance", inertiaDistance)("inertia", inertia)("tollerance", tollerance)("clamp", clamp)("currentIndex",
                                                                                                        currentIndex);
}

void SnappingScrollControls::Start() {
  SnappingScrollAxis* s = scroll.get();
  if (!s) return;
  // These handlers hold a bare pointer to this component, so OnDestroy has to remove them while
  // the scroll still exists.
  changed_ = s->onPageIndexChanged.Add([this](int i) { Mark(i); });
  forced_ = s->onPageIndexForced.Add([this](int i) { Mark(i); });
  counted_ = s->onPagesCountChanged.Add([this](int n) { Rebuild(n); });
  // Catches up with a scroll that may have been initialized before these handlers were added.
  Rebuild(s->childCount);
  Mark(s->currentIndex);
}

void SnappingScrollControls::OnDestroy() {
  if (SnappingScrollAxis* s = scroll.get()) {
    s->onPageIndexChanged.Remove(changed_);
    s->onPageIndexForced.Remove(forced_);
    s->onPagesCountChanged.Remove(counted_);
  }
}

void SnappingScrollControls::Rebuild(int count) {
  RandomExtensions::DestroyAllChildren(parent.get());
  images.clear();
  // The dots are new: the first one is the marked one.
  current = 0;
  Image* source = dotTemplate.get();
  if (!source || !parent) return;
  for (int i = 0; i < count; ++i) {
    engine::GameObject* dot = engine::Object::Instantiate(source->gameObject(), parent.get(), false);
    // A copy of an inactive template would otherwise stay hidden.
    dot->SetActive(true);
    Image* image = dot->GetComponent<Image>();
    if (image) image->SetSprite(i == 0 ? active : disabled);
    // Added even when the copy has no Image, so that dot i keeps standing for page i.
    images.emplace_back(image);
  }
}

void SnappingScrollControls::Mark(int index) {
  if (index < 0 || index >= static_cast<int>(images.size())) return;
  // The old dot is cleared before the new one is set, so marking the current dot again leaves it
  // active.
  if (current >= 0 && current < static_cast<int>(images.size()))
    if (Image* old = images[static_cast<size_t>(current)].get()) old->SetSprite(disabled);
  if (Image* now = images[static_cast<size_t>(index)].get()) now->SetSprite(active);
  current = index;
}

void SnappingScrollControls::VisitFields(engine::Fields& f) {
  f("scroll", scroll)("active", active)("disabled", disabled)("images", images)("dotTemplate", dotTemplate)(
      "parent", parent)("current", current);
}

}  // namespace Kit::UI
