#pragma once
// Drawn interface elements: the Graphic base (colour, raycast target, material), Image (a texture
// used as a sprite), RawImage (any texture with a UV rectangle) and the two clipping masks.
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/ui/LayoutCore.h"
#include "platform/ui/RectTransform.h"

namespace engine {
class Texture;
class Texture2D;
class Material;
}  // namespace engine

namespace engine::ui {

class Graphic : public Component {
 public:
  const Color& color() const { return color_; }
  void SetColor(Color c);
  // Takes pointer events (the event system hits only raycast targets).
  bool raycastTarget = true;
  // Optional material the element draws with (its _MainTex may carry the picture).
  std::shared_ptr<Material> material;

  RectTransform* rectTransform() const;
  // The texture this element shows (nullptr: a plain colour).
  virtual std::shared_ptr<Texture> mainTexture() const;
  // Bumped on every change that needs a redraw.
  uint64_t version() const { return version_; }
  void SetAllDirty();
  // A second colour multiplied over the element's own, set by control state transitions (normal,
  // highlighted, pressed, disabled) so that they never overwrite the colour scripts set.
  const Color& tint() const { return tint_; }
  void SetTint(Color c);
  // colour x tint, with the alphas of the canvas groups above.
  Color EffectiveColor() const;
  // Hit test at a screen point (inside the rectangle).
  virtual bool Raycast(Vector2 screenPoint) const;

  void Awake() override;
  void OnEnable() override { SetAllDirty(); }
  void OnDisable() override { SetAllDirty(); }

 protected:
  void VisitGraphic(Fields& f);
  Color color_ = Color::white();
  Color tint_ = Color::white();
  uint64_t version_ = 1;
};

class Image : public Graphic, public ILayoutElement {
  ENGINE_COMPONENT(Image)
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

  const std::shared_ptr<Texture2D>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Texture2D> t);
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);

  std::shared_ptr<Texture> mainTexture() const override;
  // Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();

  float minWidth() const override { return 0; }
  float minHeight() const override { return 0; }
  float preferredWidth() const override;
  float preferredHeight() const override;
  float flexibleWidth() const override { return -1; }
  float flexibleHeight() const override { return -1; }

  void VisitFields(Fields& f) override;

 protected:
  std::shared_ptr<Texture2D> sprite_;
  float fillAmount_ = 1;
};

class RawImage : public Graphic {
  ENGINE_COMPONENT(RawImage)
 public:
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture> t);
  Rect uvRect{0, 0, 1, 1};
  std::shared_ptr<Texture> mainTexture() const override;
  void SetNativeSize();
  void VisitFields(Fields& f) override;

 private:
  std::shared_ptr<Texture> texture_;
};

// Clips the drawing and the pointer hits of its children to its rectangle.
class RectMask2D : public Component {
  ENGINE_COMPONENT(RectMask2D)
 public:
  void VisitFields(Fields&) override {}
};

// Clips like RectMask2D; the graphic on the same object is drawn only with showMaskGraphic.
class Mask : public Component {
  ENGINE_COMPONENT(Mask)
 public:
  bool showMaskGraphic = true;
  void VisitFields(Fields& f) override { f("showMaskGraphic", showMaskGraphic); }
};

}  // namespace engine::ui
