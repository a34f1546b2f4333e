/*
 * Holds the state of drawn elements and counts the changes that need a redraw. The setters compare
 * first and raise the version only on a real change, so a drawer can compare version numbers
 * instead of every field. The picture comes from the sprite or texture, and from the material when
 * none is set. Loading through the field visitors writes members directly and leaves the version
 * alone.
 */
#include "platform/ui/Graphic.h"

#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace engine::ui {

void Graphic::SetColor(Color c) {
  if (color_ == c) return;
  color_ = c;
  SetAllDirty();
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

std::shared_ptr<Texture> Graphic::mainTexture() const { return material ? material->mainTexture() : nullptr; }

void Graphic::SetAllDirty() { ++version_; }

void Graphic::SetTint(Color c) {
  if (tint_ == c) return;
  tint_ = c;
  SetAllDirty();
}

Color Graphic::EffectiveColor() const {
  // The alpha is multiplied three times over: 0.8 in the colour, 0.5 in the tint and 0.5 from the
  // canvas groups give 0.2.
  Color c = color_ * tint_;
  c.a *= CanvasGroup::StateAt(gameObject()).alpha;
  return c;
}

bool Graphic::Raycast(Vector2 p) const {
  auto* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(p);
}

void Graphic::Awake() { RectTransform::Of(gameObject()); }

void Graphic::VisitGraphic(Fields& f) { f("color", color_)("raycastTarget", raycastTarget)("material", material); }

void Image::SetSprite(std::shared_ptr<Texture2D> t) {
  if (sprite_ == t) return;
  sprite_ = std::move(t);
  SetAllDirty();
  // A sprite's pixel size is the image's preferred size, so a new sprite can move its neighbours
  // in a layout as well as change the picture.
  if (auto* rt = rectTransform()) LayoutRebuilder::NotifyRectChanged(rt);
}

void Image::SetFillAmount(float v) {
  // Clamping comes before the comparison, so setting 1.5 on a full image changes nothing.
  v = Mathf::Clamp01(v);
  if (fillAmount_ == v) return;
  fillAmount_ = v;
  SetAllDirty();
}

std::shared_ptr<Texture> Image::mainTexture() const {
  if (sprite_) return sprite_;
  return Graphic::mainTexture();
}

float Image::preferredWidth() const { return sprite_ ? static_cast<float>(sprite_->width()) : 0; }
float Image::preferredHeight() const { return sprite_ ? static_cast<float>(sprite_->height()) : 0; }

void Image::SetNativeSize() {
  auto* rt = rectTransform();
  if (!rt || !sprite_) return;
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({static_cast<float>(sprite_->width()), static_cast<float>(sprite_->height())});
}

void Image::VisitFields(Fields& f) {
  VisitGraphic(f);
  f("sprite", sprite_)("type", type)("fillMethod", fillMethod)("fillOrigin", fillOrigin)(
      "fillClockwise", fillClockwise)("preserveAspect", preserveAspect)("fillAmount", fillAmount_);
}

void RawImage::SetTexture(std::shared_ptr<Texture> t) {
  if (texture_ == t) return;
  texture_ = std::move(t);
  SetAllDirty();
}

std::shared_ptr<Texture> RawImage::mainTexture() const {
  if (texture_) return texture_;
  return Graphic::mainTexture();
}

void RawImage::SetNativeSize() {
  auto* rt = rectTransform();
  if (!rt || !texture_) return;
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(
      {static_cast<float>(texture_->width()) * uvRect.width, static_cast<float>(texture_->height()) * uvRect.height});
}

void RawImage::VisitFields(Fields& f) {
  VisitGraphic(f);
  // The rectangle travels as a Vector4 and is copied back only when loading.
  Vector4 uv{uvRect.x, uvRect.y, uvRect.width, uvRect.height};
  f("texture", texture_)("uvRect", uv);
  if (!f.saving()) uvRect = Rect(uv.x, uv.y, uv.z, uv.w);
}

}  // namespace engine::ui
