#pragma once
// A scroll that takes its pages where a layout put them and glides to the page nearest to where a
// drag would have carried the content, with optional page dots. The horizontal scroll and its
// vertical twin differ only in the axis.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/render/Texture.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace Kit::UI {

class SnappingScrollAxis : public engine::Component,
                           public engine::ui::IBeginDragHandler,
                           public engine::ui::IDragHandler,
                           public engine::ui::IEndDragHandler {
 public:
  engine::Ref<engine::ui::RectTransform> viewport;
  engine::Ref<engine::ui::RectTransform> content;
  float scrollSensitivity = 1;
  float inertiaDistance = 1;
  // Fraction of the remaining way covered per frame at 60 frames a second.
  float inertia = 0.5f;
  float tollerance = 0.01f;
  std::vector<float> positions;
  bool clamp = false;
  int currentIndex = 0;
  int childCount = 0;
  bool dragging = false;
  float destination = 0;
  engine::Event<int> onPageIndexChanged;
  engine::Event<int> onPageIndexForced;
  engine::Event<int> onPagesCountChanged;

  int CurrentIndex() const { return currentIndex; }
  // Only indexes of existing pages are taken.
  void SetCurrentIndex(int index);

  void Initialize();
  void UpdateLayout();
  // The content position that shows page `index` (0 for an index out of range).
  float PagePosition(int index) const;
  // Animated move; an index out of range keeps the current page.
  void SetPage(int index);
  // Instant move; an index out of range keeps the current page.
  void ForcePage(int index);
  void Next() { SetPage(currentIndex + 1); }
  void Previous() { SetPage(currentIndex - 1); }

  void Start() override { Initialize(); }
  void Update() override;
  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;

 protected:
  explicit SnappingScrollAxis(int axis) : axis_(axis) {}
  void VisitScroll(engine::Fields& f);

 private:
  float ContentAt() const;
  void PlaceContent(float at);
  float ContentSize() const;
  float ViewportSize() const;
  int axis_;  // 0 horizontal, 1 vertical
  float lastDelta_ = 0;
};

class BetterSnappingScroll : public SnappingScrollAxis {
  ENGINE_COMPONENT(BetterSnappingScroll)
 public:
  BetterSnappingScroll() : SnappingScrollAxis(0) {}
  void VisitFields(engine::Fields& f) override { VisitScroll(f); }
};

class BetterSnappingScrollVertical : public SnappingScrollAxis {
  ENGINE_COMPONENT(BetterSnappingScrollVertical)
 public:
  BetterSnappingScrollVertical() : SnappingScrollAxis(1) {}
  void VisitFields(engine::Fields& f) override { VisitScroll(f); }
};

// Page dots of a snapping scroll: rebuilt when the page count changes, the current one marked.
class SnappingScrollControls : public engine::Component {
  ENGINE_COMPONENT(SnappingScrollControls)
 public:
  engine::Ref<SnappingScrollAxis> scroll;
  std::shared_ptr<engine::Texture2D> active;
  std::shared_ptr<engine::Texture2D> disabled;
  std::vector<engine::Ref<engine::ui::Image>> images;
  engine::Ref<engine::ui::Image> dotTemplate;
  engine::Ref<engine::Transform> parent;
  int current = 0;

  void Rebuild(int count);
  // Ignored for an index without a dot.
  void Mark(int index);

  void Start() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  engine::EventToken changed_ = 0, forced_ = 0, counted_ = 0;
};

}  // namespace Kit::UI
