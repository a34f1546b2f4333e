#pragma once
// One traversal of a canvas's tree in drawing order that carries what every visitor needs: each
// rectangle's canvas-space placement, the canvas-group state and the clip rectangle of the masks
// above. Raycasts, the draw list and the dump all use it.
#include <functional>

#include "platform/ui/RectTransform.h"

namespace engine::ui {

struct WalkNode {
  GameObject* go = nullptr;
  RectTransform* rt = nullptr;  // nullptr for an object without a rectangle
  Canvas* canvas = nullptr;     // the root canvas
  RectFrame frame;              // the rectangle's local frame in canvas space
  Vector2 size;
  Rect canvasRect;
  float alpha = 1;  // product of the canvas-group alphas
  bool interactable = true;
  bool blocksRaycasts = true;
  bool clipped = false;  // a mask above clips this node to `clip`
  Rect clip;             // canvas space
  int depth = 0;
};

// Visits the active objects under the canvas in drawing order (parents before children, earlier
// siblings first). Return false from the visitor to skip a node's children. With includeInactive,
// inactive objects are visited too (their children are not).
void WalkCanvas(Canvas* canvas, const std::function<bool(const WalkNode&)>& visit, bool includeInactive = false);

}  // namespace engine::ui
