#pragma once
// Interface drawing over the 3D view: rectangles, gradients, images and UTF-8 text (the bundled
// DejaVu Sans faces, Czech letters included) drawn with Dear ImGui draw lists into Filament's
// interface view. Commands are collected between Begin() and End() in the engine's screen pixels
// (origin at the bottom-left corner); the next frame shows them. Clip rectangles nest; the group
// alpha multiplies every colour drawn while it is pushed.
//
// Text is placed glyph by glyph with the interface's own font metrics (engine::ui::FontFace), so
// what is drawn lines up with what the layout measured; ImGui only supplies the glyph images.
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace engine {
class Texture;
}

namespace engine::desktop {

class Gpu;
class SceneRenderer;

class Overlay {
 public:
  Overlay(Gpu& gpu, SceneRenderer& scene);
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  void Begin();
  bool open() const;
  // The digest of the commands handed to the interface view at the last End.
  uint64_t signature() const;
  void FillRect(const Rect& r, const Color& c, float rounding = 0.0f);
  void StrokeRect(const Rect& r, const Color& c, float thickness = 1.0f, float rounding = 0.0f);
  // Two-stop gradient: from `from` at the bottom (or left) edge to `to` at the top (or right) edge.
  void Gradient(const Rect& r, const Color& from, const Color& to, bool horizontal = false);
  // uv: the part of the texture shown, in texture coordinates (origin bottom-left).
  void DrawImage(const Rect& r, const std::shared_ptr<Texture>& texture, const Color& tint = Color::white(),
                 const Rect& uv = Rect(0, 0, 1, 1));
  // One quad with a colour per corner, optionally textured. Corners and uvs in the order
  // bottom-left, top-left, top-right, bottom-right (screen pixels, texture coordinates).
  void DrawQuad(const Vector2 corners[4], const Vector2 uvs[4], const Color colors[4],
                const std::shared_ptr<Texture>& texture = nullptr);
  // A filled convex polygon with one colour (fill wedges of radial images).
  void FillConvex(const std::vector<Vector2>& points, const Color& c);

  // Text of one style on one line. `baseline` is the left end of the baseline, size the font's
  // em size in pixels; xScale stretches advances and glyphs horizontally (rectangles scaled
  // unevenly). Returns the advance drawn.
  float DrawRun(Vector2 baseline, const std::string& utf8, float size, const Color& c, bool bold = false,
                bool italic = false, float xScale = 1.0f);
  // Text with its first line's top-left corner at topLeft; size is the font's em size in pixels.
  void DrawText(Vector2 topLeft, const std::string& utf8, float size, const Color& c, bool bold = false);
  // Width of a single line of text as DrawText would draw it.
  float MeasureText(const std::string& utf8, float size, bool bold = false) const;

  void PushClip(const Rect& r);
  void PopClip();
  void PushAlpha(float alpha);
  void PopAlpha();
  // Hands the collected commands to Filament.
  void End();

  // Commands recorded since Begin (tests).
  int commandCount() const { return commands_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int commands_ = 0;
};

}  // namespace engine::desktop
