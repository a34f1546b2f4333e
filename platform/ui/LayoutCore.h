#pragma once
// Automatic layout, its contract and its pass: elements report minimum, preferred and flexible sizes; controllers (layout
// groups, size fitters) set rectangles from them. A rebuild of a rectangle's subtree runs in four
// passes: horizontal sizes bottom-up, horizontal placement top-down, then the same vertically (so
// wrapped texts know their width before their height is asked).
//
// Changes to rectangles, texts and layout settings mark their layout root for the next layout pass,
// which the player runs once per frame before rendering; LayoutRebuilder rebuilds at once on request.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  // Negative values mean "not given by this element".
  virtual float minWidth() const { return -1; }
  virtual float preferredWidth() const { return -1; }
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return -1; }
  virtual float preferredHeight() const { return -1; }
  virtual float flexibleHeight() const { return -1; }
  virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};
// Controls its own rectangle (fitters); runs before the groups of the same object.
class ILayoutSelfController : public ILayoutController {};
// Controls its children's rectangles.
class ILayoutGroup : public ILayoutController {};

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  template <typename F>
  void VisitFields(F& f) {
    f("left", left)("right", right)("top", top)("bottom", bottom);
  }
};

namespace LayoutUtility {
float GetMinSize(const RectTransform* rt, int axis);
float GetPreferredSize(const RectTransform* rt, int axis);
float GetFlexibleSize(const RectTransform* rt, int axis);
float GetMinWidth(const RectTransform* rt);
float GetPreferredWidth(const RectTransform* rt);
float GetMinHeight(const RectTransform* rt);
float GetPreferredHeight(const RectTransform* rt);
// True when the object takes part in its parent's layout (active, no ignoring layout element).
bool TakesPartInLayout(const GameObject* go);
}  // namespace LayoutUtility

class LayoutRebuilder {
 public:
  // Rebuilds the layout of the rectangle's subtree now.
  static void ForceRebuildLayoutImmediate(RectTransform* rt);
  // Marks the rectangle's layout root for the next layout pass.
  static void MarkLayoutForRebuild(RectTransform* rt);
  // Every interface rectangle of the loaded scenes, rebuilt now.
  static void RebuildAll();
  // The layout pass: rebuilds what was marked and what changed size. The player runs it once per
  // frame before rendering; headless tools may call it before reading rectangles.
  static void Flush();
  // Called by rectangles and elements when something that layouts read changed.
  static void NotifyRectChanged(RectTransform* rt);
  static bool inLayout();
  // Rectangles waiting for the next pass (tests).
  static size_t pendingCount();

  // Controllers register so the pass can notice size and child changes.
  static void RegisterController(Component* c);
  static void UnregisterController(Component* c);
};

}  // namespace engine::ui
