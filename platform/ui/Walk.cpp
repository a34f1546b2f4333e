/*
 * Walks a canvas's object tree from parent to child and hands the visitor each node's resolved
 * geometry, opacity, interaction flags and clip. WalkCanvas sets up the root from the canvas size,
 * and Visit derives each child from a copy of its parent's node. Nothing is cached, so a walk
 * reflects the tree as it is at that moment. The visitor steers the descent by returning false to
 * skip a node's children.
 */
#include "platform/ui/Walk.h"

#include <algorithm>

#include "platform/ui/Graphic.h"

namespace engine::ui {

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  // Rectangles that do not overlap give a zero size rather than a negative one.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

void Visit(GameObject* go, const WalkNode& parent, bool hasParentRect, Vector2 parentPivot,
           const std::function<bool(const WalkNode&)>& visit, bool includeInactive) {
  // An inactive object is reported with its parent's geometry and flags, and its children are
  // never entered, whatever the visitor returns.
  if (!go->activeSelf()) {
    if (includeInactive) {
      WalkNode n = parent;
      n.go = go;
      n.rt = go->GetComponent<RectTransform>();
      n.depth = parent.depth + 1;
      visit(n);
    }
    return;
  }
  // Without a RectTransform the node keeps its parent's frame, size and pivot, so its children are
  // laid out against the nearest rectangle above.
  WalkNode n = parent;
  n.go = go;
  n.depth = parent.depth + 1;
  n.rt = go->GetComponent<RectTransform>();
  Vector2 pivot = parentPivot;
  bool hasRect = hasParentRect;
  if (n.rt) {
    const RectTransform& rt = *n.rt;
    Vector2 ps = parent.size;
    // Positions are relative to the parent's pivot. For a 400x200 parent with pivot (0.5, 0.5),
    // lowerLeft is (-200, -100); a child with anchors and pivot at (1, 1) and anchoredPosition
    // (-10, -10) gets ref (190, 90).
    Vector2 lowerLeft{-parentPivot.x * ps.x, -parentPivot.y * ps.y};
    Vector2 amin = lowerLeft + Mul(rt.anchorMin(), ps);
    Vector2 amax = lowerLeft + Mul(rt.anchorMax(), ps);
    Vector2 ref = amin + Mul(amax - amin, rt.pivot()) + rt.anchoredPosition();
    n.frame = {parent.frame.ToCanvas(ref), Mul(parent.frame.scale, rt.localScale())};
    // Anchors spanning 0..1 of a 400 wide parent with a sizeDelta of -20 give 380.
    n.size = Mul(rt.anchorMax() - rt.anchorMin(), ps) + rt.sizeDelta();
    pivot = rt.pivot();
    Vector2 a = n.frame.ToCanvas({-pivot.x * n.size.x, -pivot.y * n.size.y});
    Vector2 b = n.frame.ToCanvas({(1 - pivot.x) * n.size.x, (1 - pivot.y) * n.size.y});
    // A negative scale swaps the corners, so the minimum and absolute difference keep the
    // rectangle upright.
    n.canvasRect = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    hasRect = true;
  }
  for (const auto& c : go->components()) {
    auto* g = dynamic_cast<CanvasGroup*>(c.get());
    if (!g || !g->enabled()) continue;
    // A group of 0.5 under another of 0.5 gives 0.25; with ignoreParentGroups it stays 0.5 and the
    // flags above are dropped too.
    if (g->ignoreParentGroups) {
      n.alpha = g->alpha();
      n.interactable = g->interactable;
      n.blocksRaycasts = g->blocksRaycasts;
    } else {
      n.alpha *= g->alpha();
      n.interactable = n.interactable && g->interactable;
      n.blocksRaycasts = n.blocksRaycasts && g->blocksRaycasts;
    }
  }
  if (!visit(n)) return;
  // A mask clips only what lies below it, so the clip goes into a separate copy after the node
  // itself was visited. Nested masks intersect.
  WalkNode forChildren = n;
  if (n.rt) {
    bool masks = false;
    for (const auto& c : go->components())
      if ((dynamic_cast<RectMask2D*>(c.get()) || dynamic_cast<Mask*>(c.get())) && c->enabled()) masks = true;
    if (masks) {
      forChildren.clip = n.clipped ? Intersect(n.clip, n.canvasRect) : n.canvasRect;
      forChildren.clipped = true;
    }
  }
  for (const auto& child : go->childObjects()) Visit(child.get(), forChildren, hasRect, pivot, visit, includeInactive);
}

}  // namespace

void WalkCanvas(Canvas* canvas, const std::function<bool(const WalkNode&)>& visit, bool includeInactive) {
  if (!canvas || !canvas->gameObject()) return;
  GameObject* go = canvas->gameObject();
  WalkNode root;
  root.go = go;
  root.rt = go->GetComponent<RectTransform>();
  root.canvas = canvas;
  root.size = canvas->size();
  // The frame's origin is the canvas centre, matching the (0.5, 0.5) pivot passed to the children,
  // while canvasRect starts at (0, 0).
  root.frame = {root.size * 0.5f, {1, 1}};
  root.canvasRect = {0, 0, root.size.x, root.size.y};
  for (const auto& c : go->components()) {
    auto* g = dynamic_cast<CanvasGroup*>(c.get());
    if (!g || !g->enabled()) continue;
    root.alpha *= g->alpha();
    root.interactable = root.interactable && g->interactable;
    root.blocksRaycasts = root.blocksRaycasts && g->blocksRaycasts;
  }
  // An inactive canvas yields no nodes, even with includeInactive.
  if (!go->activeInHierarchy()) return;
  if (!visit(root)) return;
  for (const auto& child : go->childObjects()) Visit(child.get(), root, true, {0.5f, 0.5f}, visit, includeInactive);
}

}  // namespace engine::ui
