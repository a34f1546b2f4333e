/*
 * Draws the user interface by walking every root canvas and turning each visible element into
 * quads and text runs on the overlay. One painter serves all canvases: for each it takes the
 * scale, empties its clip state and starts the walk. At each element it settles fading and
 * clipping first, then sends the graphics to a plain, filled, backdrop or text path. Geometry is
 * worked out in canvas units with y up and multiplied by the canvas scale just before it reaches
 * the overlay.
 */
#include "platform/backend/desktop/Interface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/backend/desktop/Overlay.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pack.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Walk.h"

namespace engine::desktop {

namespace {

// Rectangles that don't meet give a size of zero, not a negative one: spans 0 to 10 and 20 to 30
// give x 20, width 0. Node relies on this to detect an empty clip.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Scaled(const Rect& r, float s) { return {r.x * s, r.y * s, r.width * s, r.height * s}; }

Color Times(Color a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Where a ray from inside a rectangle leaves it.
Vector2 ExitPoint(const Rect& r, Vector2 from, Vector2 dir) {
  // The nearest side in the direction of travel wins. In a 100 by 50 rectangle, a ray from the
  // centre (50, 25) at 45 degrees would need about 70.7 to reach the right side but 35.4 to reach
  // the top, so it leaves at (75, 50). Components near zero are skipped, as they would divide by
  // almost nothing.
  float t = 1e9f;
  if (dir.x > 1e-6f) t = std::min(t, (r.xMax() - from.x) / dir.x);
  if (dir.x < -1e-6f) t = std::min(t, (r.x - from.x) / dir.x);
  if (dir.y > 1e-6f) t = std::min(t, (r.yMax() - from.y) / dir.y);
  if (dir.y < -1e-6f) t = std::min(t, (r.y - from.y) / dir.y);
  // A start on the border can give a slightly negative distance through rounding; it then stays
  // where it is.
  return from + dir * std::max(0.0f, t);
}

class Painter {
 public:
  explicit Painter(Overlay& o) : overlay_(o) {}

  void Canvas(ui::Canvas* canvas) {
    // Clips and viewports belong to one canvas's walk; depths left over from the previous canvas
    // would cut elements of this one.
    scale_ = canvas->scaleFactor();
    clips_.clear();
    viewports_.clear();
    ui::WalkCanvas(canvas, [this](const ui::WalkNode& n) { return Node(n); });
  }

 private:
  // A scroll viewport in force for the elements deeper than its own depth.
  struct Clip {
    int depth;
    Rect rect;  // canvas space
  };

  // Handles one element; returning false leaves out everything below it. The clip stack depends on
  // parents coming before their children: an entry is dropped as soon as an element at its depth
  // or higher up appears, since its subtree is then finished.
  bool Node(const ui::WalkNode& n) {
    while (!clips_.empty() && clips_.back().depth >= n.depth) clips_.pop_back();
    // A group faded out hides everything below it unless a group there ignores it.
    if (n.alpha <= 0.0f && !HasIgnoringGroupBelow(n.go)) return false;
    // An element without a rectangle draws nothing itself, but its children are still visited.
    if (!n.rt) return true;

    bool clipped = n.clipped;
    Rect clip = n.clip;
    // Narrows the walk's own clip by every enclosing viewport. With no clip from the walk, the
    // first viewport is taken as it is, because n.clip counts only when n.clipped is set.
    for (const Clip& c : clips_) {
      clip = clipped ? Intersect(clip, c.rect) : c.rect;
      clipped = true;
    }
    if (clipped && (clip.width <= 0 || clip.height <= 0)) return false;

    bool drawOwnGraphic = true;
    // Hides only the mask's own picture; the scroll view steps below and the children still go
    // ahead.
    if (auto* mask = n.go->GetComponent<ui::Mask>(); mask && mask->enabled() && !mask->showMaskGraphic) {
      drawOwnGraphic = false;
    }
    if (drawOwnGraphic && n.alpha > 0.0f) {
      // The clip is pushed for this element's graphics alone and popped straight after, since each
      // child works out its full clip again.
      if (clipped) overlay_.PushClip(Scaled(clip, scale_));
      for (const auto& c : n.go->components()) {
        auto* g = dynamic_cast<ui::Graphic*>(c.get());
        if (g && g->enabled()) Graphic(*g, n);
      }
      if (clipped) overlay_.PopClip();
    }

    // A scroll view shows its content only inside its viewport, mask or not.
    for (const auto& c : n.go->components()) {
      if (auto* sr = dynamic_cast<ui::ScrollRect*>(c.get()); sr && sr->enabled()) {
        // Only marks the viewport. Its clip is pushed when the walk reaches that object, so the
        // scroll view has to be visited first or be its own viewport.
        if (ui::RectTransform* vp = sr->viewRect()) viewports_.insert(vp->gameObject());
      }
    }
    // Pushed after the element's own graphics are drawn, so a viewport's rectangle cuts its
    // descendants and not itself.
    if (viewports_.count(n.go)) clips_.push_back({n.depth, n.canvasRect});
    return true;
  }

  // Searched only for elements already faded out. A group that ignores its parents but is disabled
  // or fully faded doesn't count, so the subtree can still be skipped.
  static bool HasIgnoringGroupBelow(GameObject* go) {
    for (auto* g : go->GetComponentsInChildren<ui::CanvasGroup>(false))
      if (g->enabled() && g->ignoreParentGroups && g->alpha() > 0) return true;
    return false;
  }

  // Picks the drawing path by the graphic's type. The backdrop is tried before the test on the
  // colour's alpha, because a panel with a clear colour must still show it; if there is no
  // backdrop, the panel goes on as an ordinary graphic.
  void Graphic(ui::Graphic& g, const ui::WalkNode& n) {
    Color color = Times(g.color(), g.tint());
    color.a *= n.alpha;
    if (auto* translucent = dynamic_cast<ui::TranslucentImage*>(&g)) {
      // The backdrop shows however clear the panel's own colour is; only fading hides it.
      if (n.alpha > 0.001f && n.canvasRect.width > 0 && n.canvasRect.height > 0 &&
          Backdrop(*translucent, n.canvasRect, n.alpha)) {
        if (color.a > 0.001f) Quad(n.canvasRect, Rect(0, 0, 1, 1), nullptr, color, nullptr, n.canvasRect);
        return;
      }
    }
    if (color.a <= 0.001f) return;
    if (auto* text = dynamic_cast<ui::Text*>(&g)) {
      Text(*text, n, color);
      return;
    }
    const Rect& r = n.canvasRect;
    if (r.width <= 0 || r.height <= 0) return;
    auto* gradient = n.go->GetComponent<ui::UIGradient>();
    if (gradient && !gradient->enabled()) gradient = nullptr;
    std::shared_ptr<Texture> texture = g.mainTexture();
    // A texture without a size counts as none, which also keeps the aspect division below away
    // from a zero height.
    if (texture && (texture->width() <= 0 || texture->height() <= 0)) texture = nullptr;
    Rect uv(0, 0, 1, 1);
    Rect area = r;
    if (auto* raw = dynamic_cast<ui::RawImage*>(&g)) {
      uv = raw->uvRect;
    } else if (auto* image = dynamic_cast<ui::Image*>(&g)) {
      if (texture && image->preserveAspect)
        area = FitAspect(r, static_cast<float>(texture->width()) / texture->height());
      if (image->type == ui::Image::Type::Filled) {
        Filled(*image, area, texture, color, gradient, r);
        return;
      }
    }
    Quad(area, uv, texture, color, gradient, r);
  }

  // The blurred copy of the 3D view behind a translucent panel: the part of the source's small
  // picture under the panel, magnified (which already softens it) and spread by averaging five
  // draws a texel apart. False when the panel has no live source (it shows its own colour only).
  bool Backdrop(const ui::TranslucentImage& image, const Rect& r, float alpha) {
    ui::TranslucentImageSource* src = image.source.get();
    if (!src || !src->blurredTexture || src->blurredTexture->width() <= 0) return false;
    auto* cam = src->GetComponent<Camera>();
    if (!cam || Screen::width <= 0 || Screen::height <= 0) return false;
    const Rect view = cam->rect;
    const Rect s = Scaled(r, scale_);
    // Screen pixels to the camera picture's texture coordinates.
    auto uvOf = [&](float x, float y) {
      // For a camera covering the right half of a 1000 pixel wide screen (x 0.5, width 0.5), pixel
      // 750 becomes (0.75 - 0.5) / 0.5 = 0.5, the middle of its picture.
      return Vector2{(x / Screen::width - view.x) / std::max(1e-6f, view.width),
                     (y / Screen::height - view.y) / std::max(1e-6f, view.height)};
    };
    const Vector2 lo = uvOf(s.x, s.y), hi = uvOf(s.xMax(), s.yMax());
    const float du = 1.0f / src->blurredTexture->width(), dv = 1.0f / src->blurredTexture->height();
    static const Vector2 taps[5] = {{0, 0}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    const Vector2 corners[4] = {{s.x, s.y}, {s.x, s.yMax()}, {s.xMax(), s.yMax()}, {s.xMax(), s.y}};
    // At full alpha the draws use 1, 1/2, 1/3, 1/4 and 1/5. The first keeps 1/2 * 2/3 * 3/4 * 4/5
    // = 1/5 of the result, the same share as the last.
    for (int k = 0; k < 5; ++k) {
      // The k-th draw at 1/(k+1) over the others leaves their mean.
      const Color tint(1, 1, 1, alpha / static_cast<float>(k + 1));
      const Color colors[4] = {tint, tint, tint, tint};
      const float ox = taps[k].x * du, oy = taps[k].y * dv;
      const Vector2 uvs[4] = {{lo.x + ox, lo.y + oy}, {lo.x + ox, hi.y + oy}, {hi.x + ox, hi.y + oy},
                              {hi.x + ox, lo.y + oy}};
      overlay_.DrawQuad(corners, uvs, colors, src->blurredTexture);
    }
    return true;
  }

  // Largest centred rectangle of the given aspect: 200 by 100 with aspect 1 becomes 100 by 100,
  // moved in by 50.
  static Rect FitAspect(const Rect& r, float aspect) {
    if (aspect <= 0) return r;
    float w = r.width, h = r.height;
    if (w / h > aspect) w = h * aspect;
    else h = w / aspect;
    return {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
  }

  // Colour at a canvas point: the element's colour, times the gradient over the full rectangle.
  static Color ColorAt(Vector2 p, const Color& color, const ui::UIGradient* gradient, const Rect& full) {
    if (!gradient) return color;
    Vector2 t{(p.x - full.x) / std::max(1e-6f, full.width), (p.y - full.y) / std::max(1e-6f, full.height)};
    return Times(color, gradient->ColorAt(t));
  }

  // Area needs a positive width and height, as the corner fractions divide by them. The gradient
  // is measured over full instead, so a fitted or partly filled image shows just its part of the
  // gradient.
  void Quad(const Rect& area, const Rect& uv, const std::shared_ptr<Texture>& texture, const Color& color,
            const ui::UIGradient* gradient, const Rect& full) {
    const Vector2 c[4] = {{area.x, area.y}, {area.x, area.yMax()}, {area.xMax(), area.yMax()}, {area.xMax(), area.y}};
    Vector2 screen[4];
    Vector2 uvs[4];
    Color colors[4];
    for (int i = 0; i < 4; ++i) {
      screen[i] = c[i] * scale_;
      float fx = (c[i].x - area.x) / area.width, fy = (c[i].y - area.y) / area.height;
      uvs[i] = {uv.x + fx * uv.width, uv.y + fy * uv.height};
      colors[i] = ColorAt(c[i], color, gradient, full);
    }
    overlay_.DrawQuad(screen, uvs, colors, texture);
  }

  void Filled(const ui::Image& image, const Rect& area, const std::shared_ptr<Texture>& texture, const Color& color,
              const ui::UIGradient* gradient, const Rect& full) {
    const float amount = std::clamp(image.fillAmount(), 0.0f, 1.0f);
    if (amount <= 0) return;
    using FM = ui::Image::FillMethod;
    // Straight fills crop the rectangle and the texture alike, so the picture is cut and not
    // squeezed. With amount 0.25 from the far end, a 200 wide area draws its last 50 units with u
    // from 0.75 to 1.
    if (image.fillMethod == FM::Horizontal || image.fillMethod == FM::Vertical) {
      Rect part = area, uv(0, 0, 1, 1);
      const bool fromEnd = image.fillOrigin == 1;
      if (image.fillMethod == FM::Horizontal) {
        part.width = area.width * amount;
        uv.width = amount;
        if (fromEnd) {
          part.x = area.xMax() - part.width;
          uv.x = 1 - amount;
        }
      } else {
        part.height = area.height * amount;
        uv.height = amount;
        if (fromEnd) {
          part.y = area.yMax() - part.height;
          uv.y = 1 - amount;
        }
      }
      Quad(part, uv, texture, color, gradient, full);
      return;
    }
    // Radial fills sweep from a corner (90), an edge's middle (180) or the centre (360).
    Vector2 centre = area.center();
    float start = 0, sweep = 360;  // degrees, counter-clockwise from +x
    // Keeps the index inside the four-entry tables whatever origin is set.
    const int o = image.fillOrigin & 3;
    if (image.fillMethod == FM::Radial90) {
      static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      static const float starts[4] = {0, 270, 180, 90};
      centre = {area.x + corners[o].x * area.width, area.y + corners[o].y * area.height};
      start = starts[o];
      sweep = 90;
    } else if (image.fillMethod == FM::Radial180) {
      static const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      static const float starts[4] = {0, 270, 180, 90};
      centre = {area.x + edges[o].x * area.width, area.y + edges[o].y * area.height};
      start = starts[o];
      sweep = 180;
    } else {
      static const float starts[4] = {270, 0, 90, 180};
      start = starts[o];
    }
    // Clockwise fills start at the far end of the counter-clockwise sweep.
    const float total = sweep * amount;
    // A clockwise Radial90 fill from origin 0 at amount 0.5 has start 0 and total 45, so it covers
    // 45 to 90 degrees, the half that a growing clockwise fill reaches first.
    float from = image.fillClockwise ? start + sweep - total : start;
    if (image.fillMethod == FM::Radial360 && image.fillClockwise) from = start - total;
    // Slices span at most 4 degrees: a 90 degree fill takes 23.
    const int steps = std::max(2, static_cast<int>(std::ceil(total / 4.0f)));
    Vector2 prev = ExitPoint(area, centre, {std::cos(from * Mathf::Deg2Rad), std::sin(from * Mathf::Deg2Rad)});
    auto uvOf = [&](Vector2 p) {
      return Vector2{(p.x - area.x) / std::max(1e-6f, area.width), (p.y - area.y) / std::max(1e-6f, area.height)};
    };
    for (int i = 1; i <= steps; ++i) {
      float a = (from + total * static_cast<float>(i) / steps) * Mathf::Deg2Rad;
      Vector2 next = ExitPoint(area, centre, {std::cos(a), std::sin(a)});
      // Each slice is a triangle passed as a quad whose last two corners coincide.
      const Vector2 pts[4] = {centre * scale_, prev * scale_, next * scale_, next * scale_};
      const Vector2 uvs[4] = {uvOf(centre), uvOf(prev), uvOf(next), uvOf(next)};
      const Color cols[4] = {ColorAt(centre, color, gradient, full), ColorAt(prev, color, gradient, full),
                             ColorAt(next, color, gradient, full), ColorAt(next, color, gradient, full)};
      overlay_.DrawQuad(pts, uvs, cols, texture);
      prev = next;
    }
  }

  void Text(const ui::Text& text, const ui::WalkNode& n, const Color& color) {
    if (text.text().empty()) return;
    const ui::TextLayout layout = text.Layout();
    const Vector2 s = n.frame.scale;
    // Drops collapsed or mirrored text, and keeps the width ratio s.x / s.y below from dividing by
    // zero.
    if (s.x <= 0 || s.y <= 0) return;
    const float left = n.canvasRect.x, top = n.canvasRect.yMax();
    // Tag colours replace the element's colour; the control tint and the groups' fading still apply.
    Color fade = text.tint();
    fade.a *= n.alpha;
    for (const ui::TextLine& line : layout.lines) {
      // Layout distances run down from the top while canvas y runs up. With top 300, line top 20,
      // ascent 16 and scale 0.5 the baseline is 300 - 18 = 282.
      const float baseline = top - (line.top + line.ascent) * s.y;
      for (const ui::TextRun& run : line.runs) {
        if (run.text.empty()) continue;
        Color c = run.colored ? Times(run.color, fade) : color;
        if (c.a <= 0.001f) continue;
        // The size follows the vertical scale, so the last argument carries the horizontal stretch
        // relative to it.
        overlay_.DrawRun({(left + run.x * s.x) * scale_, baseline * scale_}, run.text, run.size * s.y * scale_, c,
                         ui::IsBold(run.style), ui::IsItalic(run.style), s.x / s.y);
      }
    }
  }

  Overlay& overlay_;
  float scale_ = 1;
  // Innermost viewport last, with depths strictly increasing, so checking the back is enough when
  // popping.
  std::vector<Clip> clips_;
  std::unordered_set<GameObject*> viewports_;
};

}  // namespace

// Returns the number of root canvases walked, even if nothing in them was visible.
int DrawInterface(Overlay& overlay) {
  std::vector<ui::Canvas*> canvases = ui::Canvas::RootCanvases();
  if (canvases.empty()) return 0;
  Painter painter(overlay);
  for (ui::Canvas* c : canvases) painter.Canvas(c);
  return static_cast<int>(canvases.size());
}

}  // namespace engine::desktop
