#pragma once
// The rectangles of the 2D interface. Every interface object carries a RectTransform beside its
// Transform: anchors (fractions of the parent rectangle), a pivot, the anchored position (pivot
// relative to the anchors' reference point) and the size delta (size beyond the anchors' span).
// The Transform supplies the hierarchy and the local scale.
//
// Canvas space: the root canvas spans (0, 0) .. (width, height) in reference units, origin at the
// bottom-left, y up. Screen space is canvas space times the canvas's scale factor.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace engine::ui {

class Canvas;

// Where a rectangle's local frame sits in canvas space: the canvas position of its pivot and the
// accumulated scale of the chain.
struct RectFrame {
  Vector2 origin;
  Vector2 scale{1, 1};
  Vector2 ToCanvas(Vector2 local) const { return {origin.x + local.x * scale.x, origin.y + local.y * scale.y}; }
  Vector2 FromCanvas(Vector2 canvas) const {
    return {scale.x != 0 ? (canvas.x - origin.x) / scale.x : 0, scale.y != 0 ? (canvas.y - origin.y) / scale.y : 0};
  }
};

enum class Axis { Horizontal = 0, Vertical = 1 };
enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

class RectTransform : public Component {
  ENGINE_COMPONENT(RectTransform)
 public:
  // The RectTransform of an object, added when missing.
  static RectTransform* Of(GameObject* go);

  const Vector2& anchorMin() const { return anchorMin_; }
  const Vector2& anchorMax() const { return anchorMax_; }
  const Vector2& anchoredPosition() const { return anchoredPosition_; }
  const Vector2& sizeDelta() const { return sizeDelta_; }
  const Vector2& pivot() const { return pivot_; }
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 mn, Vector2 mx);
  void SetAnchoredPosition(Vector2 v);
  void SetSizeDelta(Vector2 v);
  void SetPivot(Vector2 v);
  // Offsets of the lower-left and upper-right corners from their anchors.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // Convenience: anchors, pivot, position and size in one call.
  void Set(Vector2 anchorMin, Vector2 anchorMax, Vector2 anchoredPosition, Vector2 sizeDelta,
           Vector2 pivot = {0.5f, 0.5f});
  // Fills the parent: anchors 0..1, zero offsets.
  void Stretch();

  // The rectangle in its own frame: x, y relative to the pivot.
  Rect rect() const;
  Vector2 size() const;
  // Size that the anchors span in the parent, plus the size delta.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Places the rectangle at `inset` from one edge of the parent with the given size along that
  // edge's axis (anchors move to that edge). The layout groups place children this way.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  Vector2 localScale() const;
  void SetLocalScale(Vector2 s);

  RectTransform* parentRect() const;
  // The size of the parent rectangle (the canvas's size for a canvas's direct children).
  Vector2 parentSize() const;
  // The local frame in canvas space.
  RectFrame frame() const;
  // The frame of a child of this rectangle, given this rectangle's frame (traversals pass it down).
  RectFrame ChildFrame(const RectFrame& self, const RectTransform& child) const;
  // The rectangle in canvas space / in screen pixels.
  Rect canvasRect() const;
  Rect screenRect() const;
  // The four corners in canvas space (lower-left, upper-left, upper-right, lower-right).
  void GetWorldCorners(Vector2 out[4]) const;
  // True when the screen point lies inside the rectangle.
  bool ContainsScreenPoint(Vector2 screen) const;
  Vector2 ScreenToLocal(Vector2 screen) const;

  // Moves under a new parent; with worldPositionStays the rectangle keeps its place on screen
  // (its anchored position is recomputed), otherwise it keeps its layout values.
  void SetParent(RectTransform* parent, bool worldPositionStays = true);
  void SetParent(Transform* parent, bool worldPositionStays = true);

  // The root canvas this rectangle is under (nullptr outside any canvas).
  Canvas* rootCanvas() const;

  void VisitFields(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Canvas;
  void Changed();
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
  Vector2 pivot_{0.5f, 0.5f};
};

enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

// A screen-space interface root. The rectangle of a root canvas always covers the screen; its size in
// reference units is the screen size divided by the scale factor.
class Canvas : public Component {
  ENGINE_COMPONENT(Canvas)
 public:
  int sortingOrder = 0;
  CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
  float constantScaleFactor = 1;
  Vector2 referenceResolution{800, 600};
  // 0 matches the width, 1 the height, in between a logarithmic blend.
  float matchWidthOrHeight = 0;
  // Pointer events reach the graphics of this canvas.
  bool receivesPointer = true;

  float scaleFactor() const;
  // Size in canvas units.
  Vector2 size() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;

  // Active root canvases of the loaded scenes and loose objects, in drawing order (lowest sorting
  // order first; equal orders in creation order).
  static std::vector<Canvas*> RootCanvases();

  void VisitFields(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  uint64_t order() const { return order_; }

 private:
  uint64_t order_ = 0;
};

// Opacity and input flags for an object and its children. Alphas multiply down the tree; a group
// that is not interactable makes its controls refuse input; a group that does not block raycasts
// lets the pointer through its graphics. ignoreParentGroups stops the effect of groups above.
class CanvasGroup : public Component {
  ENGINE_COMPONENT(CanvasGroup)
 public:
  float alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = Mathf::Clamp01(a); }
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  void VisitFields(Fields& f) override {
    f("alpha", alpha_)("interactable", interactable)("blocksRaycasts", blocksRaycasts)("ignoreParentGroups",
                                                                                       ignoreParentGroups);
  }

  // The effective values at an object: alpha product and the flags of the groups above it.
  struct State {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  static State StateAt(const GameObject* go);

 private:
  float alpha_ = 1;
};

}  // namespace engine::ui
