/*
 * Declares a component that is driven by pointer events and by a late update each frame. The
 * handlers turn pointer input into content positions, while LateUpdate() handles motion that
 * continues without input and reports changes. Both sides share the velocity, the drag flag and
 * the cached bounds.
 */
#pragma once
// ScrollRect: content dragged or scrolled within a viewport, with elastic or clamped edges and
// inertia.
#include "platform/core/Component.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvent.h"

namespace engine::ui {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  ENGINE_COMPONENT(ScrollRect)
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // the own rectangle when unset
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  // Smoothing time of the return spring; smaller values pull the content back faster.
  float elasticity = 0.1f;
  bool inertia = true;
  // Fraction of the speed left after one second of inertia, so 1 never slows down and 0 stops at
  // once.
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;
  // In anchored-position units per second; LateUpdate() overwrites it during a drag when inertia
  // is on.
  Vector2 velocity;
  // Receives the normalized position when the content's position or either bounds changed since
  // the last check.
  UIEvent<Vector2> onValueChanged;

  bool dragging() const { return dragging_; }
  Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vector2 v);
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 1); }
  void StopMovement() { velocity = {}; }
  RectTransform* viewRect() const;

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;
  void OnDisable() override;
  void VisitFields(Fields& f) override;

 private:
  struct Bounds2 {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
    bool operator==(const Bounds2&) const = default;
  };
  void UpdateBounds();
  Bounds2 ContentBoundsInView() const;
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 p);
  void SetNormalizedPositionAxis(float v, int axis);
  float NormalizedAxis(int axis) const;

  bool dragging_ = false;
  Vector2 pointerStartLocalCursor_;
  Vector2 contentStartPosition_;
  // The previous copies exist only for change detection; the current pair is valid only after
  // UpdateBounds().
  Bounds2 viewBounds_, contentBounds_, prevViewBounds_, prevContentBounds_;
  Vector2 prevPosition_;
  // False until LateUpdate() has stored a first set of previous values to compare with.
  bool havePrev_ = false;
};

}  // namespace engine::ui
